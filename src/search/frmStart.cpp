#include "search/frmStart.h"

#include "common/SharedState.h"
#include "common/Twips.h"
#include "platform/CaptionFrame.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramEnd.h"
#include "platform/QtLanguage.h"
#include "platform/Services.h"
#include "search/LoadedWindow.h"
#include "search/Pictures.h"
#include "search/SearchFiles.h"
#include "search/SelCom.h"
#include "search/StartupFlow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMouseEvent>

namespace ktrf {

namespace {
LoadedWindow<frmStart> g_loaded;

constexpr QSize kFlag(TwipsToPixels(2250), TwipsToPixels(1500));
constexpr QSize kEmblem(TwipsToPixels(1500), TwipsToPixels(1500));
} // namespace

QString MakerLine() {
    return QStringLiteral("KTRF %1 \u2014 the KTRF developers").arg(QStringLiteral(KTRF_VERSION));
}

namespace {
// A folder, a FIFO or an empty file of that name is no documentation.
bool IsReadme(const QString& path) {
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.size() > 0;
}
} // namespace

QString ProgramReadme(const QString& programDir) {
    if (programDir.isEmpty()) {
        return {};
    }
    const QDir folder(programDir);
    for (const QString& name : {QStringLiteral("README.md"), QStringLiteral("../README.md")}) {
        const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
        if (IsReadme(path)) {
            return path;
        }
    }
    return {};
}

QString DocumentationLine(const QString& readme) {
    // The program is run from where it was built; a copy taken elsewhere no longer has the
    // sources beside it, and then the line says where the file belongs instead of a dead path.
    if (IsReadme(readme)) {
        return QStringLiteral("Documentation: %1").arg(QDir::toNativeSeparators(readme));
    }
    return QStringLiteral("Documentation: README.md with the program's sources");
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && onClick) {
        onClick();
    }
}

frmStart::frmStart() : QWidget(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KTRF"));
    setFixedSize(552, 262);

    Frame1 = new platform::CaptionFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 4, 536, 250);

    // The three pictures with equal room between them and to the frame's sides.
    const std::array<QPoint, 3> at{QPoint(34, 24), QPoint(218, 24), QPoint(402, 24)};
    const std::array<QPixmap, 3> pictures{ChineseFlagPicture(kFlag), UnionFlagPicture(kFlag),
                                          EmblemPicture(kEmblem)};
    for (int i = 0; i < 3; ++i) {
        ClickLabel* img = new ClickLabel(Frame1);
        img->setObjectName(QStringLiteral("imgLogo%1").arg(i));
        img->setPixmap(pictures[i]);
        img->setGeometry(QRect(at[i], pictures[i].size()));
        imgLogo[i] = img;
    }

    const std::array<QString, 2> words{QStringLiteral("中文"), QStringLiteral("English")};
    for (int i = 0; i < 2; ++i) {
        ClickLabel* word = new ClickLabel(Frame1);
        word->setObjectName(QStringLiteral("Label2_%1").arg(i));
        word->setText(words[i]);
        word->setFont(ArialFont(14));
        word->setAlignment(Qt::AlignCenter);
        word->setGeometry(at[i].x(), 134, kFlag.width(), 30);
        Label2[i] = word;
    }

    // Who makes the program and where its documentation is: plain information, not links. A
    // path too long for the line loses its middle on screen and stays whole in the tip. The
    // lines are Latin text and set in a Latin face, so that Qt's "…" sits on the baseline: in
    // a list of faces Qt passes over a generic first name ("Sans Serif"), and the application
    // font then draws in its CJK face, which raises "…" to mid-height.
    const std::array<QString, 2> about{
        MakerLine(), DocumentationLine(ProgramReadme(platform::services().programDir->path()))};
    for (int i = 0; i < 2; ++i) {
        QLabel* line = new QLabel(Frame1);
        line->setObjectName(QStringLiteral("lblCompany%1").arg(i));
        line->setFont(ArialFace(line->font()));
        line->setTextFormat(Qt::PlainText);
        line->setAlignment(Qt::AlignCenter);
        line->setGeometry(16, 186 + 26 * i, 504, 22);
        const QString shown =
            line->fontMetrics().elidedText(about[i], Qt::ElideMiddle, line->contentsRect().width());
        line->setText(shown);
        if (shown != about[i]) {
            line->setToolTip(about[i]);
        }
        lblCompany[i] = line;
    }

    for (int i = 0; i < 2; ++i) {
        imgLogo[i]->setCursor(Qt::PointingHandCursor);
        Label2[i]->setCursor(Qt::PointingHandCursor);
        imgLogo[i]->onClick = [this, i] { imgLogo_Click(i); };
        Label2[i]->onClick = [this, i] { Label2_Click(i); };
    }
}

frmStart::~frmStart() {
    g_loaded.forget(this);
}

frmStart* frmStart::Show() {
    frmStart* window = g_loaded.getOrLoad([] { return new frmStart(); });
    ShowInFront(window);
    return window;
}

frmStart* frmStart::Loaded() {
    return g_loaded.get();
}

void frmStart::imgLogo_Click(int Index) {
    if (handedOver_ || Index < 0 || Index > 1) {
        return;
    }
    Language = static_cast<std::int16_t>(Index);
    // Qt's own buttons and file dialogs speak the language chosen for the run.
    (void)platform::UseQtLanguage(Index == 0 ? platform::QtLanguage::Chinese
                                             : platform::QtLanguage::English);
    FindErrMsg = Index == 0 ? QStringLiteral("搜索配置错误,请重新设置! ")
                            : QStringLiteral("Search format error, please reset.");
    handedOver_ = true;
    SelCom::Show();
    // Deleted once control is back in the event loop, not under this handler.
    close();
}

void frmStart::closeEvent(QCloseEvent* event) {
    g_loaded.forget(this);
    event->accept();
    if (!handedOver_) {
        platform::services().programEnd->endProgram();
    }
}

} // namespace ktrf
