#include "VexoTreskCore/Engine/FolderChildren.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace FolderChildren {

namespace {

constexpr std::size_t kMaxThreads = 8;

} // namespace

void NameBlock::add(std::string_view name, vexo::fs::EntryType type, std::uint64_t inode)
{
    inodes_.push_back(inode);
    names_.append(name.data(), name.size());
    names_.push_back('\0');
    offsets_.push_back(names_.size());
    types_.push_back(type);
}

void NameBlock::clear()
{
    names_.clear();
    offsets_.clear();
    types_.clear();
    inodes_.clear();
}

bool readNames(int directoryFd, const std::string& folder, vexo::fs::DirectoryBatchReader& reader, NameBlock& block,
               std::size_t limit, const std::function<bool(std::string_view name)>& keep)
{
    for (;;) {
        vexo::fs::RawDirectoryEntry entry;
        while (block.size() < limit && reader.next(entry)) {
            const std::string_view name(entry.name);
            if (!keep || keep(name)) {
                block.add(name, entry.type, entry.inode);
            }
        }
        if (block.size() >= limit) {
            return true;
        }
        if (!reader.readBatch(directoryFd)) {
            if (reader.error() != 0) {
                throw std::system_error(reader.error(), std::generic_category(), folder);
            }
            return false;
        }
    }
}

std::size_t partCount(std::size_t count, std::size_t perThread)
{
    const std::size_t hardware = EngineThreads::usableProcessors();
    return std::min({hardware, kMaxThreads, count / std::max<std::size_t>(perThread, 1) + 1});
}

void forEachPart(std::size_t count, std::size_t perThread,
                 const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work)
{
    const std::size_t parts = partCount(count, perThread);
    const std::size_t per = (count + parts - 1) / parts;
    std::vector<std::exception_ptr> failures(parts);
    auto runPart = [&](std::size_t part) {
        const std::size_t begin = std::min(count, part * per);
        try {
            work(part, begin, std::min(count, begin + per));
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(parts);
        for (std::size_t part = 1; part < parts; ++part) {
            workers.emplace_back(runPart, part);
        }
        runPart(0);
    }
    for (const auto& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace FolderChildren
