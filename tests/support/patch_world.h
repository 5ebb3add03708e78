#pragma once
// What a patch-command test stands on: the update-check world (the real FTP
// server, the utility's folder, a POS on a drive of the test's own with a
// real PE as its executable) plus the archives the server offers and
// a clock on a chosen day.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "support/update_world.h"

namespace qx::test {

inline std::string ZipFixture(const std::string& name) {
  return std::string(QX_FIXTURE_DIR) + "/zip/" + name;
}

// The files of the fixture tree the archives were made from, relative,
// '/'-separated: what lands below c:\ when one is unpacked whole.
inline std::set<std::string> TreeFiles() {
  std::set<std::string> out;
  const std::filesystem::path tree = std::string(QX_FIXTURE_DIR) + "/zip/tree";
  for (const auto& e : std::filesystem::recursive_directory_iterator(tree)) {
    if (e.is_regular_file()) out.insert(std::filesystem::relative(e.path(), tree).generic_string());
  }
  return out;
}

class PatchWorld : public UpdateWorld {
 public:
  PatchWorld() : thursday(2024, 3, 7), friday(2024, 3, 8) {}

  // What the click entry finds: a liquor store at 2.9.6, the manifest naming
  // 300, the server offering version300.zip.
  void AsForTheClick() {
    state.shared.sys_type = 1;
    InstallPos("vintaro_296.exe");
    PublishManifest(300, 295);
    PublishArchive("version300.zip", "tree_infozip.zip");
  }

  // What the right-button entry finds after a check of a Party/Smoke store
  // at 2.9.5 that chose "patch295.zip"; the server offers that archive.
  void AsForTheRightButton() {
    state.shared.sys_type = 2;
    InstallPos("vintaro_295.exe");
    state.update.party_stop = 295;
    state.update.update_archive = "patch295.zip";
    state.update.install_archive = "patch295.zip";
    PublishArchive("patch295.zip", "tree_pyzip.zip");
  }

  // The archive the server offers under `remote`.
  void PublishArchive(const std::string& remote, const std::string& fixture) {
    std::filesystem::copy_file(ZipFixture(fixture), ftp.update_file(remote),
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::filesystem::path drive_c() const { return drive.root(); }
  std::filesystem::path update_folder() const { return app.path() / "update"; }
  std::string local_archive(const std::string& name) const {
    return (update_folder() / name).string();
  }

  // The argument of the last TYPE command before the server sent `remote`.
  std::string TypeBeforeRetrieving(const std::string& remote) const {
    std::string type;
    for (const auto& line : ftp.Commands()) {
      if (line.find(" TYPE ") != std::string::npos) type = line.substr(line.rfind(' ') + 1);
      if (line.size() > remote.size() && line.ends_with(" RETR " + remote)) return type;
    }
    return {};
  }

  // Every regular file below drive c:, relative, '/'-separated.
  std::set<std::string> DriveFiles() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(drive_c())) {
      if (e.is_regular_file()) {
        out.insert(std::filesystem::relative(e.path(), drive_c()).generic_string());
      }
    }
    return out;
  }

  // Everything around the drive's root in the test drive's own folder,
  // relative: what the drive map needs, and whatever climbed out of the root.
  std::set<std::string> BesideDrive() const {
    std::set<std::string> out;
    const auto& top = drive.top();
    for (auto it = std::filesystem::recursive_directory_iterator(top);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      if (it->path() == drive.root()) {
        it.disable_recursion_pending();
        continue;
      }
      out.insert(std::filesystem::relative(it->path(), top).generic_string());
    }
    return out;
  }

  // The panel texts shown, without the per-item "Unpacking " ones.
  std::vector<std::string> PanelSteps() const {
    std::vector<std::string> out;
    for (const auto& t : window.message_panel_history) {
      if (t.rfind("Unpacking ", 0) != 0) out.push_back(t);
    }
    return out;
  }

  // "<kind>|<text>" of every dialog, in order.
  std::vector<std::string> Dialogs() const {
    std::vector<std::string> out;
    for (const auto& s : window.shown) out.push_back(s.kind + "|" + s.text);
    return out;
  }

  FixedClock thursday;
  FixedClock friday;
};

}  // namespace qx::test
