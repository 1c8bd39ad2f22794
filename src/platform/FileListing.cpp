#include "platform/FileListing.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStyle>
#include <QTime>
#include <QTreeView>
#include <limits>

namespace ktrf::platform {

namespace {

// Names a file's type, and picks its icon, from its name alone. Qt's own provider reads the
// start of a file whose name does not settle its type, on the user-interface thread: a file
// whose read blocks (/proc/kmsg, a stalled network mount) would stop the whole program, the
// engine's polling included, for as long as the read does.
class TypesByName final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::icon(info); // folders, devices, pipes: never read
        }
        const QMimeType type = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(),
                                                 QFileIconProvider::icon(QFileIconProvider::File)));
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::type(info);
        }
        const QMimeType type = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        if (type.isDefault() && !info.suffix().isEmpty()) {
            // No type has this name (the system's types know no "*.ini"): the suffix names it,
            // as desktops do, in Qt's own words for it ("INI 文件").
            return QCoreApplication::translate("QFileDialog", "%1 File")
                .arg(info.suffix().toUpper());
        }
        // Qt's own rule: a type without a description goes by its name.
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeDatabase types_;
};

// Qt's file model writes sizes and dates in the system's locale; the dialog shows them in the
// default one, which is the run's language, as are its other texts.
class DetailsInDefaultLocale final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            // A folder has no size shown.
            return files->isDir(file) ? QIdentityProxyModel::data(index, role)
                                      : QVariant(QLocale().formattedDataSize(files->size(file)));
        case kDateColumn:
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

// The widest size the dialog can show in the run's locale. Within a unit the largest number is
// the longest text: a size a byte short of the next unit, which is written "1,023 bytes" or
// rounds up to "1,024.00 KiB"; the largest file of all is some "8.00 EiB".
QString WidestSize(const QFontMetrics& metrics) {
    const QLocale locale;
    QString widest;
    const auto consider = [&](qint64 bytes) {
        const QString size = locale.formattedDataSize(bytes);
        if (metrics.horizontalAdvance(size) > metrics.horizontalAdvance(widest)) {
            widest = size;
        }
    };
    for (int unit = 1; unit <= 6; ++unit) {
        consider((qint64{1} << (10 * unit)) - 1);
    }
    consider(std::numeric_limits<qint64>::max());
    return widest;
}

// Qt sizes the size and date columns for its own texts ("128.88 GB", a short date of its own):
// a size or a whole date and time of the run's locale would be cut off in the middle. A column
// the user made wider (Qt keeps its width) stays so.
void RoomForDetails(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>();
    if (view == nullptr) {
        return;
    }
    const QString longestDate =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    QHeaderView* header = view->header();
    const int margins = 4 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const struct {
        int column;
        QString widest;
    } details[] = {
        {DetailsInDefaultLocale::kSizeColumn, WidestSize(view->fontMetrics())},
        {DetailsInDefaultLocale::kDateColumn, longestDate},
    };
    for (const auto& detail : details) {
        const int needed = view->fontMetrics().horizontalAdvance(detail.widest) + margins;
        if (header->count() > detail.column && header->sectionSize(detail.column) < needed) {
            header->resizeSection(detail.column, needed);
        }
    }
}

} // namespace

void ListFilesForTheRun(QFileDialog& dialog) {
    static TypesByName types;
    dialog.setIconProvider(&types);
    // Taken over by the dialog.
    dialog.setProxyModel(new DetailsInDefaultLocale(&dialog));
    RoomForDetails(dialog);
}

} // namespace ktrf::platform
