/*
 * Gives the simulator's pseudo-terminal a COM number by creating a symlink comN to it in the port
 * list's link folder, and removes it again. create picks the number and remove undoes it. The
 * destructor calls remove, so the link lasts exactly as long as the object unless something else
 * has replaced it.
 */
#include "ComLink.h"

#include "platform/PortQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <set>
#include <unistd.h>

namespace ktrf::simtool {

namespace {

// Numbers that already have an entry in the folder, whatever it points to.
std::set<int> takenNumbers(const QDir& folder) {
    // One to three digits in any letter case, so "COM7" and "com007" both take number 7. Listing
    // System entries also counts dangling links.
    static const QRegularExpression re(QStringLiteral("^com(\\d{1,3})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    std::set<int> taken;
    for (const QString& name :
         folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const auto m = re.match(name);
        if (m.hasMatch()) {
            taken.insert(m.captured(1).toInt());
        }
    }
    return taken;
}

} // namespace

ComLink::~ComLink() {
    remove();
}

bool ComLink::create(const QString& target, int number, QString& error) {
    const QString folderPath = platform::SystemPortQuery::linkFolder();
    if (!QDir().mkpath(folderPath)) {
        error = QStringLiteral("cannot create the link folder %1").arg(folderPath);
        return false;
    }
    const QDir folder(folderPath);
    const bool fixed = number >= 1 && number <= 255;
    const QByteArray targetBytes = target.toLocal8Bit();
    // A number outside 1..255, including the default 0, starts the search at kFirstFree instead.
    for (int n = fixed ? number : kFirstFree; n <= 255; ++n) {
        // The folder is read again for each candidate, so entries made meanwhile count as taken.
        if (takenNumbers(folder).count(n)) {
            if (fixed) {
                error = QStringLiteral("COM%1 is taken: %2 exists")
                            .arg(n)
                            .arg(folder.filePath(QStringLiteral("com%1").arg(n)));
                return false;
            }
            continue;
        }
        const QString path = folder.filePath(QStringLiteral("com%1").arg(n));
        // symlink() fails on an existing name, so two simulators never share a number.
        if (::symlink(targetBytes.constData(), path.toLocal8Bit().constData()) == 0) {
            path_ = path;
            target_ = target;
            number_ = n;
            return true;
        }
        // EEXIST during a search means another process took the number between the scan and the
        // symlink call, so the loop moves on; with a fixed number the same error ends the call.
        if (errno != EEXIST || fixed) {
            error = QStringLiteral("cannot create %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    error =
        QStringLiteral("no free COM number from %1 to 255 in %2").arg(kFirstFree).arg(folderPath);
    return false;
}

void ComLink::remove() {
    if (path_.isEmpty()) {
        return;
    }
    // Only our own link: someone may have replaced it meanwhile.
    const QFileInfo fi(path_);
    if (fi.isSymLink() && fi.symLinkTarget() == target_) {
        ::unlink(path_.toLocal8Bit().constData());
    }
    // The state is cleared even when the link was left in place, so a second call, such as the
    // destructor's, does nothing.
    path_.clear();
    number_ = 0;
}

} // namespace ktrf::simtool
