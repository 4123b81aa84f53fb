/*
 * Keeps one saved text on disk through a main file, an unfinished save and a backup, all reached
 * through Disk, whose calls return 0 or an error number. load() picks the copy to start from and
 * settles whether saving is allowed; save() and erase() refuse once saving_ is off. current_
 * mirrors the text known to be in the main file, and keepBackup() relies on it to decide whether
 * there is anything to keep.
 */
#include "engine/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"

namespace eng {

namespace {
std::string why(int error) {
    return std::strerror(error);
}
}  // namespace

AtomicFile::AtomicFile(std::string path, std::string what, Disk& disk)
    : disk_(&disk),
      path_(std::move(path)),
      what_(std::move(what)),
      folder_(std::filesystem::path(path_).parent_path().string()),
      tmp_(path_ + ".tmp"),
      backup_(path_ + ".bak"),
      backupTmp_(path_ + ".bak.tmp") {}

AtomicFile::Loaded AtomicFile::load(const Check& good) {
    Loaded loaded;
    bool lost = false;
    for (const std::string* file : {&path_, &tmp_, &backup_}) {
        Disk::Read r = disk_->read(*file);
        if (r.status == Disk::Read::missing) continue;
        if (r.status == Disk::Read::failed) {
            // The search stops here instead of trying older copies: the unreadable file may hold
            // the newest values, and a later save would replace it.
            saving_ = false;
            log(what_ + ": cannot read " + *file + " (" + why(r.error) +
                "); it is left as it is, and this run starts from defaults and saves nothing");
            return {Source::unreadable, ""};
        }
        if (r.status == Disk::Read::ok && good(r.text)) {
            loaded.source = file == &path_  ? Source::file
                            : file == &tmp_ ? Source::unfinished
                                            : Source::backup;
            loaded.text = std::move(r.text);
            break;
        }
        // A readable but incomplete unfinished save is not counted as lost and stays where it is;
        // writeWhole() removes it at the next save.
        if (file == &tmp_ && r.status == Disk::Read::ok) continue;  // a save killed before it had written
        lost |= setAside(*file, r.status == Disk::Read::notAFile   ? "is not a regular file"
                                : r.status == Disk::Read::tooLarge ? "is too large to be a saved copy"
                                                                   : "is damaged");
    }
    switch (loaded.source) {
        case Source::file:
            current_ = loaded.text;
            break;
        case Source::unfinished:
            // The newest complete copy; put in place so that the next save keeps it as the backup
            // instead of overwriting it.
            if (int e = disk_->rename(tmp_, path_)) {
                saving_ = false;
                log(what_ + ": restored from the unfinished save " + tmp_ +
                    ", which cannot be put in place (" + why(e) + "); nothing is saved this run");
            } else {
                current_ = loaded.text;
                disk_->syncFolder(folder_);
                log(what_ + ": restored from the unfinished save " + tmp_);
            }
            break;
        case Source::backup:
            // current_ stays empty because the main file was missing or bad. The next save
            // therefore skips keepBackup(), and this backup survives until a new main file stands
            // beside it.
            log(what_ + ": restored from the previous copy " + backup_);
            break;
        default:
            if (lost) log(what_ + ": no good copy left; starting from defaults");
            break;
    }
    return loaded;
}

bool AtomicFile::setAside(const std::string& file, const std::string& reason) {
    // Unique, so that a second damaged file never replaces the first one set aside.
    const std::string base = file + ".damaged-" + std::to_string(std::time(nullptr));
    std::string aside = base;
    // If the base name is taken, tries the same name with -2, then -3, until one is free.
    for (int n = 2; disk_->exists(aside); ++n) aside = base + "-" + std::to_string(n);
    if (int e = disk_->rename(file, aside)) {
        saving_ = false;
        log(what_ + ": " + file + " " + reason + " and cannot be moved aside (" + why(e) +
            "); it is left as it is, and nothing is saved this run");
        return false;
    }
    log(what_ + ": " + file + " " + reason + "; moved aside to " + aside);
    return true;
}

int AtomicFile::writeWhole(const std::string& file, const std::string& text) {
    disk_->remove(file);  // a leftover of a killed save; the new file must be a fresh one
    int fd = -1;
    if (int e = disk_->create(file, fd)) return e;
    int e = disk_->write(fd, text);
    if (!e) e = disk_->sync(fd);
    // Closes even after a failed write or sync, so the descriptor is not leaked. The earlier error
    // is the one reported, and a failing close alone still fails the write.
    int closed = disk_->close(fd);
    return e ? e : closed;
}

void AtomicFile::keepBackup() {
    if (!current_) return;  // no copy of ours in place to keep
    // The old backup is replaced in one rename, never removed first: it may be the only good copy.
    disk_->remove(backupTmp_);
    // A hard link keeps the old contents reachable once save() renames the new file over the main
    // name. Linking fails if the target name exists, hence the removal just before.
    int e = disk_->link(path_, backupTmp_);
    if (e) e = writeWhole(backupTmp_, *current_);  // no hard links here: a copy of what is in place
    if (!e) e = disk_->rename(backupTmp_, backup_);
    if (e) {
        disk_->remove(backupTmp_);
        // Only logged: save() still goes on to replace the main file.
        log(what_ + ": cannot keep the previous copy as " + backup_ + " (" + why(e) + ")");
    }
}

bool AtomicFile::save(const std::string& text) {
    if (!saving_) return false;
    if (int e = writeWhole(tmp_, text)) {
        disk_->remove(tmp_);
        log(what_ + ": cannot write " + tmp_ + " (" + why(e) + "); the last saved copy is unchanged");
        return false;
    }
    // Must come between the finished write and the rename below: earlier, a failed write would
    // already have replaced the older backup; later, the main name would hold the new text.
    keepBackup();
    if (int e = disk_->rename(tmp_, path_)) {
        disk_->remove(tmp_);
        log(what_ + ": cannot put " + tmp_ + " in place of " + path_ + " (" + why(e) +
            "); the last saved copy is unchanged");
        return false;
    }
    current_ = text;
    // The new file is already in place, so a failed folder sync is logged but the save still
    // counts as done.
    if (int e = disk_->syncFolder(folder_))
        log(what_ + ": saved, but the folder " + folder_ + " cannot be synced (" + why(e) + ")");
    return true;
}

bool AtomicFile::erase() {
    if (!saving_) return false;
    current_.reset();
    for (const std::string* file : {&tmp_, &backupTmp_, &backup_, &path_}) {
        // Makes the other removals durable before the main file goes. Otherwise a crash could
        // bring back an older backup with no main file, and load() would restore it.
        if (file == &path_) disk_->syncFolder(folder_);
        int e = disk_->remove(*file);
        // A copy that was never there counts as removed; another error stops the loop before the
        // main file is reached, unless that is the one that failed.
        if (e && e != ENOENT) {
            log(what_ + ": cannot remove " + *file + " (" + why(e) + ")");
            return false;
        }
    }
    disk_->syncFolder(folder_);
    return true;
}

std::optional<std::string> readFile(const std::string& path) {
    Disk::Read r = Disk::system().read(path);
    if (r.status != Disk::Read::ok) return std::nullopt;
    return std::move(r.text);
}

}  // namespace eng
