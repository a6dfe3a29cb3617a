# Library files compiled on their own in a batched build: they include GLib's headers, whose "signals" members
# Qt's keyword macro would rewrite, or keep names at file scope that other files of the library also define.
set(VEXO_LIBRARY_FILES_COMPILED_ALONE
  Sources/VexoTreskApp/Views/Drawer/TerminalDrawerTab.cpp
  Sources/VexoTreskApp/Views/Navigation/ThisPCFavoriteTile.cpp
  Sources/VexoTreskApp/Views/Navigation/ThisPCRecentRow.cpp
  Sources/VexoTreskApp/Views/Pane/PaneEmptyStateView.cpp
  Sources/VexoTreskApp/Views/Properties/PropertiesGeneralTab.cpp
  Sources/VexoTreskApp/Views/Sheets/BatchRename/BatchRenamePreviewList.cpp
  Sources/VexoTreskApp/Views/Sheets/ConnectToServer/RecentServerRowButton.cpp
  Sources/VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffRowList.cpp
  Sources/VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarFavoriteRow.cpp
  Sources/VexoTreskApp/Views/Sheets/NewFileTemplate/TemplateChipButton.cpp
  Sources/VexoTreskCore/Engine/ArchiveVirtualFS.cpp
  Sources/VexoTreskCore/Engine/FastDirectoryEngine.cpp
  Sources/VexoTreskCore/Models/TreskSettings.cpp
  VexoKit/Sources/VexoKit/Cloud/VexoAgentChatEngine.cpp
  VexoKit/Sources/VexoKit/Cloud/VexoAgentTypes.cpp
  VexoKit/Sources/VexoKit/Cloud/VexoCreditsAccount.cpp
  VexoKit/Sources/VexoKit/Cloud/VexoCreditsAccountManager.cpp
  VexoKit/Sources/VexoKit/Platform/DesktopLauncher.cpp
  VexoKit/Sources/VexoKit/Platform/FileSystem.cpp
  VexoKit/Sources/VexoKit/System/VexoPermissionCenter.cpp
  VexoKit/Sources/VexoKit/System/VexoSuiteCommand.cpp
  VexoKit/Sources/VexoKit/System/VexoSuiteTelemetryBus.cpp
)
