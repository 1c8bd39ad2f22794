#include "platform/FileDialog.h"

#include "platform/BoxPlacement.h"
#include "platform/FileListing.h"

#include <QFileDialog>

namespace ktrf::platform {

SystemFileDialogs::SystemFileDialogs() {
    FollowActiveWindows();
}

QString SystemFileDialogs::ask(const FileDialogRequest& request) {
    // The windows write "description |pattern"; Qt wants "description (pattern)".
    QString filter = request.filter;
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        const QString description = filter.left(bar).trimmed();
        const QString pattern = filter.mid(bar + 1).trimmed();
        // A description that already shows its pattern ("数据文件(*.dat)") is a whole Qt
        // filter by itself; giving it the pattern again would show it twice.
        filter = description.contains(pattern)
                     ? description
                     : description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    QFileDialog dialog(nullptr, QString(), QString(), filter);
    ListFilesForTheRun(dialog);
    KeepOverItsWindow(dialog);
    dialog.setAcceptMode(request.mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == FileDialogMode::Save ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    // Qt asks before overwriting an existing file and adds the suffix to a bare name.
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace ktrf::platform
