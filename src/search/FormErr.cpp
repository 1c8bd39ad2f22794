#include "search/FormErr.h"

#include "common/SharedState.h"
#include "common/Twips.h"
#include "platform/BoxPlacement.h"
#include "search/LoadedWindow.h"
#include "search/SearchFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace ktrf {

namespace {
LoadedWindow<FormErr> g_loaded;
}

FormErr::FormErr() : QWidget(nullptr, Qt::Dialog) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(4500), TwipsToPixels(1950));
    // Being shown never gives it the keyboard (Qt tells the window system so when it makes the
    // native window, just below): Show() activates it itself while this program is the active
    // one.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // It tells why the search window refused: it stands over that window, as a box does.
    platform::KeepOverItsWindow(*this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 16, 268, 60);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setTextFormat(Qt::PlainText);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(105, 88, 90, 28);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Form_Load();
}

FormErr::~FormErr() {
    g_loaded.forget(this);
}

void FormErr::Form_Load() {
    setWindowTitle(Language == 0 ? QStringLiteral("错误警告") : QStringLiteral("Error"));
    Label1->setText(FindErrMsg);
}

FormErr* FormErr::Instance() {
    return g_loaded.getOrLoad([] { return new FormErr(); });
}

FormErr* FormErr::Loaded() {
    return g_loaded.get();
}

FormErr* FormErr::Show() {
    FormErr* form = Instance();
    // A search may fail while the user types in another program: the keys must go on going
    // there, not to this window.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        ShowInFront(form);
    } else {
        form->ShowAside();
    }
    return form;
}

void FormErr::ShowAside() {
    show();
    // A window system heeds a call for attention only from a window it has mapped.
    QWindow* window = windowHandle();
    if (window != nullptr && !window->isExposed()) {
        alertDue_ = true;
        window->installEventFilter(this);
        return;
    }
    QApplication::alert(this);
}

bool FormErr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && alertDue_ &&
        windowHandle()->isExposed()) {
        alertDue_ = false;
        watched->removeEventFilter(this);
        QApplication::alert(this);
    }
    return QWidget::eventFilter(watched, event);
}

void FormErr::Command1_Click() {
    close();
}

void FormErr::closeEvent(QCloseEvent* event) {
    // Unloaded from here on: the next use loads a new window, while this one is deleted once
    // control is back in the event loop.
    g_loaded.forget(this);
    event->accept();
}

} // namespace ktrf
