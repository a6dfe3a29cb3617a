// Every picture of the suite is taken as the program shows it: with its own style and palette installed, as
// its entry point does, not with the bare toolkit's light look.
#include <gtest/gtest.h>

#include <QApplication>

#include "VexoTreskApp/Helpers/TreskApplicationStyle.h"

namespace {

class ApplicationLookEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance() != nullptr) {
            vexo::app::TreskApplicationStyle::install();
        }
    }
};

[[maybe_unused]] ::testing::Environment* const kApplicationLook
    = ::testing::AddGlobalTestEnvironment(new ApplicationLookEnvironment);

} // namespace
