/*
 * Builds a parameter window from a design table. Each row becomes a widget, placed in its named
 * container, sized from twips, given its tooltip, enabled and visible state, and recorded as a
 * BoundControl with its family and parsed Tag. After all rows are made, the constructor restacks
 * the ground-drawn kinds beneath the rest, lists the read-only bound controls for the fast
 * refresh, and links each option button to its partner. Lookups by array name and index go through
 * byName_, which maps them to positions in controls_. Connect listens only to user signals, so
 * painting by the binding fires no handler.
 */
#include "panels/PanelForm.h"

#include "common/SharedState.h"
#include "common/Twips.h"
#include "panels/Drawings.h"
#include "panels/PanelWidgets.h"
#include "platform/CaptionFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace ktrf {

namespace {

// The ground of read-only-looking controls and of labels flagged kYellowGround.
const QColor kLightYellow(255, 255, 128);

// The size is passed explicitly, so the view needs no terminator.
QString Text(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Geometry(const TwipRect& t) {
    return TwipsRect(t.left, t.top, t.width, t.height);
}

void PaintYellow(QWidget* w, QPalette::ColorRole role) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::All, role, kLightYellow);
    w->setPalette(palette);
}

// A live value must stay readable although its box is disabled.
void ReadOnlyLook(QWidget* w) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::All, QPalette::Base, kLightYellow);
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     palette.color(QPalette::Active, QPalette::Text));
    w->setPalette(palette);
}

// Draws the named picture into a transparent square. A name that PaintDrawing does not know gives
// a null icon, which the button then leaves off.
QIcon PictureIcon(std::string_view picture, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!PaintDrawing(picture, painter, pixmap.rect())) {
        return {};
    }
    painter.end();
    return QIcon(pixmap);
}

QWidget* MakeWidget(const DesignRow& row, QWidget* parent) {
    const QString caption = PanelForm::CaptionText(row.caption);
    switch (row.kind) {
    case Kind::Frame: {
        // A bare container is still a container, not a window onto what lies beneath it.
        if (row.flags & kNoBorder) {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::NoFrame);
            frame->setAutoFillBackground(true);
            return frame;
        }
        // kOpaque lets a frame laid over another frame's border paint its own ground.
        auto* frame = new platform::CaptionFrame(caption, parent);
        frame->setOpaque((row.flags & kOpaque) != 0);
        return frame;
    }
    case Kind::Label: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        if (row.flags & kCentered) {
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        } else {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        if (row.flags & kYellowGround) {
            label->setAutoFillBackground(true);
            PaintYellow(label, QPalette::Window);
        }
        return label;
    }
    case Kind::TextBox:
        return new QLineEdit(caption, parent);
    case Kind::CheckBox:
        return new QCheckBox(caption, parent);
    case Kind::Option:
        // Qt keeps the option buttons of one parent exclusive, as they are per container.
        return new QRadioButton(caption, parent);
    case Kind::List: {
        auto* list = new QComboBox(parent);
        if (!row.items.empty()) {
            // Entries are separated by newlines; for example, "A\nB" gives two entries.
            QStringList items = Text(row.items).split(QLatin1Char('\n'));
            list->addItems(items);
        }
        // A combo box selects its first entry when items are added to it; clearing the selection
        // leaves the list unselected until the binding paints the module's value.
        list->setCurrentIndex(-1);
        return list;
    }
    case Kind::Picture:
        return new PanelPicture(row.picture, parent);
    case Kind::ClickArea:
        return new PanelClickArea(parent);
    case Kind::Button: {
        auto* button = new QPushButton(caption, parent);
        if (!row.picture.empty()) {
            // The icon is the button's height in pixels less 16, but never under 8. For example, a
            // 40-pixel button gets a 24-pixel icon, and a 20-pixel one gets 8.
            const int side = std::max(8, TwipsToPixels(row.twips.height) - 16);
            const QIcon icon = PictureIcon(row.picture, side);
            if (!icon.isNull()) {
                button->setIcon(icon);
                button->setIconSize(QSize(side, side));
            }
        }
        return button;
    }
    case Kind::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    case Kind::Line:
        // For a line, the twips fields hold two end points (left/top and width/height) rather than
        // a rectangle, which is why the constructor sets no geometry for lines.
        return new PanelLine(
            QPoint(TwipsToPixels(row.twips.left), TwipsToPixels(row.twips.top)),
            QPoint(TwipsToPixels(row.twips.width), TwipsToPixels(row.twips.height)), parent);
    }
    // Reached only by a kind the switch does not handle; it gives an empty widget so the row still
    // has a control.
    return new QWidget(parent);
}

} // namespace

// Matches the array name exactly. _ON output pictures report showsOn true, and an unknown array
// gives None with showsOn false. showsOn may be null when the caller does not need it.
Family FamilyOf(std::string_view array, bool* showsOn) {
    struct Entry {
        std::string_view array;
        Family family;
        bool on;
    };
    static constexpr std::array<Entry, 22> kFamilies{{
        {"TextDReg", Family::TextDReg, false},
        {"CheckMReg", Family::CheckMReg, false},
        {"CheckDx", Family::CheckDx, false},
        {"ImageMReg", Family::ImageMReg, false},
        {"OptionMRegOn", Family::OptionMRegOn, false},
        {"OptionMRegOff", Family::OptionMRegOff, false},
        {"ComboxD", Family::ComboxD, false},
        {"ComboxDInType", Family::ComboxDInType, false},
        {"Image_k1Out_ON", Family::OutputPicturePid, true},
        {"Image_Sel_ON", Family::OutputPicturePid, true},
        {"Image_k2Out_ON", Family::OutputPicturePid, true},
        {"Image_k1Out_OFF", Family::OutputPicturePid, false},
        {"Image_Sel_OFF", Family::OutputPicturePid, false},
        {"Image_k2Out_OFF", Family::OutputPicturePid, false},
        {"Image_ALM_k1Out_ON", Family::OutputPictureAlm, true},
        {"Image_ALM_Sel_ON", Family::OutputPictureAlm, true},
        {"Image_ALM_k2Out_ON", Family::OutputPictureAlm, true},
        {"Image_ALM_k1Out_OFF", Family::OutputPictureAlm, false},
        {"Image_ALM_Sel_OFF", Family::OutputPictureAlm, false},
        {"Image_ALM_k2Out_OFF", Family::OutputPictureAlm, false},
        {"PID_MRegCommBox", Family::ClickArea, false},
        {"ALM_MRegCommBox", Family::ClickArea, false},
    }};
    for (const Entry& e : kFamilies) {
        if (e.array == array) {
            if (showsOn) {
                *showsOn = e.on;
            }
            return e.family;
        }
    }
    if (showsOn) {
        *showsOn = false;
    }
    return Family::None;
}

// English is used only when Language is 1 and the row has English text; every other case falls
// back to Chinese.
QString PanelForm::CaptionText(const Caption& caption) {
    if (Language == 1 && !caption.en.empty()) {
        return Text(caption.en);
    }
    return Text(caption.zh);
}

PanelForm::PanelForm(const PanelDesign& design, QWidget* parent)
    : QWidget(parent), design_(design) {
    setWindowTitle(CaptionText(design.caption));
    resize(TwipsToPixels(design.client.width), TwipsToPixels(design.client.height));

    controls_.reserve(design.rows.size());
    for (const DesignRow& row : design.rows) {
        QWidget* container = this;
        // The lookup uses the row's in and inIndex, so a container must come earlier in the table
        // than its contents.
        if (!row.in.empty()) {
            // Containers precede their contents; an unknown one leaves the control on the
            // window itself rather than losing it.
            if (const auto it = byName_.find({row.in, row.inIndex}); it != byName_.end()) {
                container = controls_[it->second].widget;
            }
        }
        QWidget* widget = MakeWidget(row, container);
        // The design's own name, for whoever inspects the window (a test's report, a
        // screen reader's tree).
        const QString array = QString::fromLatin1(row.array.data(), row.array.size());
        // For example, array "Label12" with index 2 is named "Label12(2)", and a row with a
        // negative index keeps the bare array name.
        widget->setObjectName(row.index < 0 ? array
                                            : QStringLiteral("%1(%2)").arg(array).arg(row.index));
        // A PanelLine places itself from its end points.
        if (row.kind != Kind::Line) {
            widget->setGeometry(Geometry(row.twips));
        }
        if (!row.tip.zh.empty() || !row.tip.en.empty()) {
            widget->setToolTip(CaptionText(row.tip));
        }
        // Both flags disable the control; kReadOnlyLook also keeps its value readable on the
        // yellow ground.
        if (row.flags & kReadOnlyLook) {
            widget->setEnabled(false);
            ReadOnlyLook(widget);
        }
        if (row.flags & kDisabled) {
            widget->setEnabled(false);
        }
        // Shown or hidden explicitly, so that a control's own visibility reads right even
        // before the window is first shown.
        widget->setVisible(!(row.flags & kHidden));

        BoundControl bound;
        bound.row = &row;
        bound.widget = widget;
        bound.family = FamilyOf(row.array, &bound.showsOn);
        // Only arrays that FamilyKey knows get a parsed Tag; other rows keep a default-constructed
        // one.
        if (const std::string_view key = FamilyKey(row.array); !key.empty()) {
            bound.tag = ParseTag(row.tag, key);
        }
        // byName_ holds indices, not pointers, so they stay valid while controls_ grows.
        byName_.emplace(std::pair{row.array, row.index}, controls_.size());
        controls_.push_back(bound);
    }

    // Labels, pictures, lines and click areas are drawn on their container's ground, beneath
    // its text boxes, buttons and frames, whatever their place in the table; among themselves
    // a later one lies on top. So a caption that overlaps a box never takes the box's clicks.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        switch (it->row->kind) {
        case Kind::Label:
        case Kind::Picture:
        case Kind::ClickArea:
        case Kind::Line:
            it->widget->lower();
            break;
        default:
            break;
        }
    }

    // These indices are all that RegToForm paints when AllCtrl is false.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const BoundControl& c = controls_[i];
        if (c.family != Family::None && c.family != Family::ClickArea && c.tag.readOnly) {
            live_.push_back(i);
        }
    }

    // Each option pair paints and collects as one.
    for (BoundControl& c : controls_) {
        if (c.family == Family::OptionMRegOn || c.family == Family::OptionMRegOff) {
            const std::string_view other =
                c.family == Family::OptionMRegOn ? "OptionMRegOff" : "OptionMRegOn";
            c.partner = Control(other, c.row->index);
        }
    }
}

PanelForm::~PanelForm() = default;

// nullptr when no control carries that array and index.
QWidget* PanelForm::Control(std::string_view array, int index) const {
    const BoundControl* bound = Bound(array, index);
    return bound ? bound->widget : nullptr;
}

const BoundControl* PanelForm::Bound(std::string_view array, int index) const {
    const auto it = byName_.find({array, index});
    return it == byName_.end() ? nullptr : &controls_[it->second];
}

// Every control of the array gets the handler, with its own index bound into it. Widgets that are
// not buttons, lists or clickable widgets get none.
void PanelForm::Connect(std::string_view array, std::function<void(int index)> handler) {
    for (const BoundControl& c : controls_) {
        if (c.row->array != array) {
            continue;
        }
        const int index = c.row->index;
        auto call = [handler, index] { handler(index); };
        if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
            // clicked: the user's click (or click()), never a setChecked from the binding.
            QObject::connect(button, &QAbstractButton::clicked, this, call);
        } else if (auto* list = qobject_cast<QComboBox*>(c.widget)) {
            // activated fires on the user's choice, never on the binding's setCurrentIndex.
            QObject::connect(list, &QComboBox::activated, this, call);
        } else if (auto* clickable = dynamic_cast<ClickableWidget*>(c.widget)) {
            clickable->AddClickListener(call);
        }
    }
}

} // namespace ktrf
