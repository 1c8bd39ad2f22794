#include "platform/FileListing.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStyle>
#include <QTime>
#include <QTreeView>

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

// Qt sizes the date column for its own short dates: a whole date and time of the run's locale
// would be cut off in the middle. A column the user made wider (Qt keeps its width) stays so.
void RoomForDates(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>();
    if (view == nullptr) {
        return;
    }
    const QString longest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    QHeaderView* header = view->header();
    const int needed = view->fontMetrics().horizontalAdvance(longest) +
                       4 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    if (header->count() > DetailsInDefaultLocale::kDateColumn &&
        header->sectionSize(DetailsInDefaultLocale::kDateColumn) < needed) {
        header->resizeSection(DetailsInDefaultLocale::kDateColumn, needed);
    }
}

} // namespace

void ListFilesForTheRun(QFileDialog& dialog) {
    static TypesByName types;
    dialog.setIconProvider(&types);
    // Taken over by the dialog.
    dialog.setProxyModel(new DetailsInDefaultLocale(&dialog));
    RoomForDates(dialog);
}

} // namespace ktrf::platform
