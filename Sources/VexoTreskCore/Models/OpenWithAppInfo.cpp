/*
 * Builds an Open With entry whose id is the normalized path of its application URL.
 */
#include "VexoTreskCore/Models/OpenWithAppInfo.h"

#include <utility>

#include "VexoTreskCore/Models/FileURL.h"

OpenWithAppInfo::OpenWithAppInfo(std::string name, std::string appURL)
    : id_(FileURL::path(appURL)), name_(std::move(name)), appURL_(std::move(appURL))
{
}
