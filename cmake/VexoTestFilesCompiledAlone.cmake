# Test files that are compiled on their own in a batched build of the suites: they keep names at file scope
# (helpers, aliases, constants) which other files of the same suite also define, or include GLib's headers,
# whose "signals" members Qt's keyword macro would rewrite.
set(VEXO_TEST_FILES_COMPILED_ALONE
  Tests/VexoTreskCoreTests/FastDirectoryFilterTests.cpp
  Tests/VexoTreskCoreTests/FileTransfersTests.cpp
  Tests/VexoTreskCoreTests/MetadataEditorTests.cpp
  VexoKit/Tests/VexoKitTests/VexoAgentChatEngineTests.cpp
  VexoKit/Tests/VexoKitTests/VexoAgentTypesTests.cpp
  VexoKit/Tests/VexoKitTests/VexoBrowserSignInTests.cpp
  VexoKit/Tests/VexoKitTests/VexoFeedbackServiceTests.cpp
  VexoKit/Tests/VexoKitTests/VexoSiblingLiveStatusTests.cpp
  VexoKit/Tests/VexoKitUITests/VexoUnifiedTitlebarTests.cpp
)
