/*
 * Builds the list of drives shown to the user from the current process's mount table.
 * ParseMountInfo splits each mountinfo line and undoes its escapes. DrivesFromMountInfo drops
 * pseudo file systems, system mount points and points that are not folders, and keeps only the
 * last mount on each point. It then types each mount, gives it a display text, adds "/" when
 * absent and sorts by path. It takes its facts as TMountFacts callbacks, any of which may be
 * empty. ReadDrives fills them from /dev/disk/by-label, sysfs and folder checks, and DriveIndexOf
 * maps a path to the drive that holds it.
 */
#include "toolkit/mount_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "base/file_names.h"

namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Kernel-side file systems that hold no user files.
bool IsPseudoFileSystem(const QString& type) {
    static const QSet<QString> pseudo = {
        "proc",      "sysfs",       "devtmpfs",  "devpts",     "cgroup",       "cgroup2",
        "securityfs", "debugfs",    "tracefs",   "pstore",     "bpf",          "configfs",
        "fusectl",   "mqueue",      "hugetlbfs", "autofs",     "binfmt_misc",  "efivarfs",
        "selinuxfs", "rpc_pipefs",  "nsfs",      "nfsd",       "sockfs",       "pipefs",
        "devfs",     "usbfs",       "rootfs",    "binder",     "fuse.gvfsd-fuse", "fuse.portal",
        "fuse.lxcfs",
    };
    return pseudo.contains(type);
}

bool IsNetworkFileSystem(const QString& type) {
    static const QSet<QString> network = {
        "nfs",  "nfs4",      "cifs",          "smb3",        "smbfs",      "ncpfs",
        "afs",  "ceph",      "9p",            "glusterfs",   "lustre",     "davfs",
        "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs", "fuse.curlftpfs",
    };
    return network.contains(type);
}

// Matches the folder itself or anything below it; the added slash keeps "/mediax" from counting as
// under "/media".
bool IsUnder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// Mounts of the system's own plumbing, and the read-only package images under /snap.
bool IsSystemMountPoint(const QString& path) {
    // User mounts of removable media live under /run/media, so they are let through before the
    // /run rule excludes them.
    if (IsUnder(path, QStringLiteral("/run/media")))
        return false;
    for (const char* folder : {"/proc", "/sys", "/dev", "/run", "/snap"})
        if (IsUnder(path, QString::fromLatin1(folder)))
            return true;
    return false;
}

// Network drives show where they come from, e.g. "/mnt/share server:/export"; other drives show
// the lowercased label in brackets, which is " []" when there is no label.
QString DriveText(const QString& path, TDriveType type, const QString& source, const QString& label) {
    if (type == TDriveType::Network && !source.isEmpty() && source != QLatin1String("none"))
        return path + u' ' + source;
    return path + QStringLiteral(" [") + label.toLower() + u']';
}

// udev writes unsafe characters of a label as \xHH in the link's name.
QString DecodeUdevName(const QByteArray& name) {
    QByteArray bytes;
    // The bound i + 3 < size makes sure both hex digits exist, so "My\x20Disk" becomes "My Disk".
    // A trailing or non-hex escape is copied byte by byte with its backslash.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            bool ok = false;
            const int value = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(name[i]);
    }
    return QString::fromUtf8(bytes);  // a label to show, which udev keeps as UTF-8
}

// Formatted like the major:minor field of mountinfo, so byDevice can be looked up directly with
// TMountEntry::device.
QString DeviceNumber(dev_t device) { return QStringLiteral("%1:%2").arg(major(device)).arg(minor(device)); }

struct TLabelTable {
    QHash<QString, QString> byDevice;  // "major:minor" -> label
    QHash<QString, QString> byPath;    // canonical device node -> label
};

// Each link is resolved to its device node, and a link that can't be resolved is skipped. The
// node's device number is also recorded when it is a block device, so a mount can be matched
// either by number or by source path.
TLabelTable ReadLabels() {
    TLabelTable table;
    const QDir folder(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString label = DecodeUdevName(EncodeFileName(link.fileName()));
        const QString node = link.canonicalFilePath();
        if (node.isEmpty())
            continue;
        table.byPath.insert(node, label);
        struct stat info {};
        if (::stat(EncodeFileName(node).constData(), &info) == 0 && S_ISBLK(info.st_mode))
            table.byDevice.insert(DeviceNumber(info.st_rdev), label);
    }
    return table;
}

bool ReadFlag(const QString& file) {
    QFile flag(file);
    // Only the first byte is compared; a missing or unreadable file counts as not removable.
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

// A partition inherits the removable flag of its disk.
bool IsRemovableDevice(const QString& device) {
    // /sys/dev/block/M:m links to the device's sysfs folder. A partition's folder lies inside its
    // disk's, so the parent's flag is read when the partition has none of its own.
    const QString node = QFileInfo(QStringLiteral("/sys/dev/block/") + device).canonicalFilePath();
    if (node.isEmpty())
        return false;
    if (QFileInfo::exists(node + QStringLiteral("/removable")))
        return ReadFlag(node + QStringLiteral("/removable"));
    return ReadFlag(QFileInfo(node).path() + QStringLiteral("/removable"));
}

}  // namespace

// Turns the three-digit octal escapes mountinfo uses for blanks and similar bytes back into bytes,
// e.g. "\040" into a space. A backslash without three octal digits after it is kept as it is.
QByteArray DecodeMountEscapes(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) && IsOctalDigit(field[i + 2]) &&
            IsOctalDigit(field[i + 3])) {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

std::vector<TMountEntry> ParseMountInfo(const QByteArray& text) {
    std::vector<TMountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        // Escaped fields contain no blanks, so splitting on single spaces after simplifying keeps
        // each field whole.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = fields.indexOf("-");
        // The separator follows at least six fixed fields, and type and source must come after it.
        // A line failing this, including the empty one after the last newline or one with no "-"
        // at all, is skipped.
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        TMountEntry entry;
        entry.device = QString::fromLatin1(fields[2]);
        entry.mountPoint = DecodeFileName(DecodeMountEscapes(fields[4]));
        entry.fsType = QString::fromUtf8(DecodeMountEscapes(fields[dash + 1]));
        entry.source = DecodeFileName(DecodeMountEscapes(fields[dash + 2]));
        if (!entry.mountPoint.startsWith(u'/'))
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The checks run in order, so a network file system is Network even on a removable device, and a
// tmpfs mounted under /media is still a RAMDisk.
TDriveType DriveTypeOf(const TMountEntry& entry, bool removable) {
    const QString& type = entry.fsType;
    if (IsNetworkFileSystem(type))
        return TDriveType::Network;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return TDriveType::CDROM;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return TDriveType::RAMDisk;
    if (removable || IsUnder(entry.mountPoint, QStringLiteral("/media")) ||
        IsUnder(entry.mountPoint, QStringLiteral("/run/media")))
        return TDriveType::Removable;
    return TDriveType::Fixed;
}

std::vector<TDrive> DrivesFromMountInfo(const QByteArray& text, const TMountFacts& facts) {
    std::vector<TMountEntry> mounts;
    for (TMountEntry& entry : ParseMountInfo(text)) {
        if (IsPseudoFileSystem(entry.fsType) || IsSystemMountPoint(entry.mountPoint))
            continue;
        // The root is always kept; other points are dropped only when an isFolder callback exists
        // and rejects them.
        if (entry.mountPoint != QLatin1String("/") && facts.isFolder && !facts.isFolder(entry.mountPoint))
            continue;
        // A later mount on the same point hides the earlier one.
        std::erase_if(mounts, [&](const TMountEntry& m) { return m.mountPoint == entry.mountPoint; });
        mounts.push_back(std::move(entry));
    }
    std::vector<TDrive> drives;
    for (const TMountEntry& entry : mounts) {
        // An empty removable or label callback counts as not removable and as no label.
        const TDriveType type = DriveTypeOf(entry, facts.removable && facts.removable(entry));
        const QString label = type == TDriveType::Network || !facts.label ? QString() : facts.label(entry);
        drives.push_back({entry.mountPoint, type, DriveText(entry.mountPoint, type, entry.source, label)});
    }
    // Makes sure there is a root drive even when its mount was filtered out or the table could not
    // be read.
    if (DriveIndexOf(drives, QStringLiteral("/")) < 0)
        drives.push_back({QStringLiteral("/"), TDriveType::Fixed, DriveText("/", TDriveType::Fixed, {}, {})});
    // "/" is a prefix of every other absolute path, so it always sorts first.
    std::sort(drives.begin(), drives.end(), [](const TDrive& a, const TDrive& b) { return a.path < b.path; });
    return drives;
}

std::vector<TDrive> ReadDrives() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    // The kernel reports size 0 for this file, so read until the end.
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    const TLabelTable labels = ReadLabels();
    TMountFacts facts;
    // Looks up by device number first, then by the canonical path of the mount's source, which
    // matches when the source is a device node such as /dev/sdb1.
    facts.label = [&labels](const TMountEntry& entry) {
        if (auto it = labels.byDevice.find(entry.device); it != labels.byDevice.end())
            return *it;
        const QString node = CanonicalFileName(entry.source);
        return node.isEmpty() ? QString() : labels.byPath.value(node);
    };
    facts.removable = [](const TMountEntry& entry) {
        // Major 0 belongs to mounts with no block device behind them, so sysfs is not consulted
        // for those.
        return !entry.device.startsWith(QLatin1String("0:")) && IsRemovableDevice(entry.device);
    };
    facts.isFolder = [](const QString& path) { return FolderExists(path); };
    return DrivesFromMountInfo(text, facts);
}

// Picks the longest mount point holding the path, e.g. "/home/a" with drives "/" and "/home" gives
// "/home". The result is -1 only when no drive holds the path.
int DriveIndexOf(const std::vector<TDrive>& drives, const QString& path) {
    int best = -1;
    for (int i = 0; i < int(drives.size()); ++i) {
        const QString& mount = drives[size_t(i)].path;
        // IsUnder would test "/" + "/" for the root, so the root is treated as holding every
        // absolute path.
        const bool holds = mount == QLatin1String("/") ? path.startsWith(u'/') : IsUnder(path, mount);
        if (holds && (best < 0 || mount.size() > drives[size_t(best)].path.size()))
            best = i;
    }
    return best;
}
