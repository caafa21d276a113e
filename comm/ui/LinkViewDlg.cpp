/*
 * Builds a form of disabled buttons once and refills it for each link status reply. SetReply
 * parses the payload, decodes it into a view, and Show copies that view into the widgets. Order,
 * width and scrambling show either their buttons or a text label in their place, while polarity
 * decides on its boxes and its text separately. Show indexes the widget arrays without checks, so
 * the constructor must fill every slot.
 */
#include "comm/ui/LinkViewDlg.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The label starts empty; the caller stores it in texts_ under its group, and Show decides whether
// it is seen.
QLabel* AddText(QLayout* layout, QWidget* parent) {
    auto* l = new QLabel(parent);
    layout->addWidget(l);
    return l;
}
}  // namespace

CLinkViewDlg::CLinkViewDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LinkViewDlg"));
    setWindowTitle(QStringLiteral("Link Status"));
    auto* layout = new QVBoxLayout(this);
    auto* widthBox = new QGroupBox(QStringLiteral("Link Width"), this);
    auto* wl = new QHBoxLayout(widthBox);
    const char* widths[] = {"x1", "x2", "x4", "x8"};
    // Radio buttons that share a parent exclude each other in Qt, so the four widths form one set
    // through widthBox.
    for (int i = 0; i < 4; ++i) wl->addWidget(width_[static_cast<std::size_t>(i)] = new QRadioButton(widths[i], widthBox));
    texts_[kWidth] = AddText(wl, widthBox);
    layout->addWidget(widthBox);
    auto* orderBox = new QGroupBox(QStringLiteral("Lane Reversal"), this);
    auto* ol = new QHBoxLayout(orderBox);
    auto* polarityBox = new QGroupBox(QStringLiteral("Lane Polarity Reversal"), this);
    auto* pl = new QHBoxLayout(polarityBox);
    for (int side = 0; side < 2; ++side) {
        const QString title = side == 0 ? QStringLiteral("Upstream") : QStringLiteral("Downstream");
        // Each side gets its own group box as parent; with a shared one, checking an upstream
        // order would uncheck the downstream order.
        auto* og = new QGroupBox(title, orderBox);
        auto* ogl = new QVBoxLayout(og);
        // Slots are side * 2 for normal and one more for reversed, so downstream reversed is slot
        // 3. OrderButton in the header counts the same way.
        order_[static_cast<std::size_t>(side * 2)] = new QRadioButton(QStringLiteral("Lanes in Normal Order"), og);
        order_[static_cast<std::size_t>(side * 2 + 1)] = new QRadioButton(QStringLiteral("Lanes Reversed"), og);
        ogl->addWidget(order_[static_cast<std::size_t>(side * 2)]);
        ogl->addWidget(order_[static_cast<std::size_t>(side * 2 + 1)]);
        texts_[side == 0 ? kUpOrder : kDownOrder] = AddText(ogl, og);
        ol->addWidget(og);
        auto* pg = new QGroupBox(title, polarityBox);
        auto* pgl = new QHBoxLayout(pg);
        // Lane k of a side sits at side * 8 + k, so downstream L3 is slot 11, as PolarityCheck
        // expects.
        for (int k = 0; k < 8; ++k)
            pgl->addWidget(polarity_[static_cast<std::size_t>(side * 8 + k)] = new QCheckBox(QStringLiteral("L%1").arg(k), pg));
        texts_[side == 0 ? kUpPolarity : kDownPolarity] = AddText(pgl, pg);
        pl->addWidget(pg);
    }
    layout->addWidget(orderBox);
    layout->addWidget(polarityBox);
    auto* scramblingBox = new QGroupBox(QStringLiteral("Scrambling Type"), this);
    auto* sl = new QVBoxLayout(scramblingBox);
    sl->addWidget(scrambling_[0] = new QRadioButton(QStringLiteral("Spec Rev 1.0 Compatibility Mode"), scramblingBox));
    sl->addWidget(scrambling_[1] = new QRadioButton(QStringLiteral("Spec Rev 1.0a Compatibility Mode"), scramblingBox));
    texts_[kScrambling] = AddText(sl, scramblingBox);
    layout->addWidget(scramblingBox);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so it arrives as rejected and not as accepted.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // Disabling keeps the user from changing what the reply reported; Show still sets the check
    // marks from code.
    for (auto* b : width_) b->setEnabled(false);
    for (auto* b : order_) b->setEnabled(false);
    for (auto* b : polarity_) b->setEnabled(false);
    for (auto* b : scrambling_) b->setEnabled(false);
}

// A payload that cannot be read leaves reply_ as it was, so the display is rebuilt from the last
// good reply, or from a default one if there was none.
void CLinkViewDlg::SetReply(const std::uint8_t* payload, std::uint32_t length) {
    if (auto r = linkstatus::ReadReply(payload, length)) reply_ = std::move(*r);
    view_ = linkstatus::DecodeView(reply_);
    Show();
}

int CLinkViewDlg::DoModal() { return uikit::RunModal(*this); }

// isHidden looks at the label's own state, so the answer also holds before the dialog is on
// screen, when isVisible would be false for each label.
QString CLinkViewDlg::GroupText(Group group) const {
    QLabel* l = texts_[static_cast<std::size_t>(group)];
    return l->isHidden() ? QString() : l->text();
}

void CLinkViewDlg::Show() {
    using linkstatus::Order;
    const linkstatus::View& v = view_;
    // A null text hides and clears the label. The calls below pass null when the buttons can
    // express the value themselves.
    auto text = [this](Group g, const char* t) {
        QLabel* l = texts_[static_cast<std::size_t>(g)];
        l->setVisible(t != nullptr);
        l->setText(t ? QString::fromUtf8(t) : QString());
    };
    // Width 4 gives index 2, the x4 button. A width such as 0 or 16 gives -1, which hides all four
    // buttons and shows the text instead.
    const int index = v.width == 1 ? 0 : v.width == 2 ? 1 : v.width == 4 ? 2 : v.width == 8 ? 3 : -1;
    for (int i = 0; i < 4; ++i) {
        width_[static_cast<std::size_t>(i)]->setVisible(index >= 0);
        // Qt does not let the checked button of an exclusive set be unchecked directly; the old
        // mark goes when the new button is checked.
        width_[static_cast<std::size_t>(i)]->setChecked(i == index);
    }
    text(kWidth, index >= 0 ? nullptr : "Link width not detected");
    const Order orders[2] = {v.upstreamOrder, v.downstreamOrder};
    for (int side = 0; side < 2; ++side) {
        // Only these two values have a button. For the others both buttons are hidden and
        // OrderText supplies the wording.
        const bool known = orders[side] == Order::Normal || orders[side] == Order::Reversed;
        order_[static_cast<std::size_t>(side * 2)]->setVisible(known);
        order_[static_cast<std::size_t>(side * 2 + 1)]->setVisible(known);
        order_[static_cast<std::size_t>(side * 2)]->setChecked(orders[side] == Order::Normal);
        order_[static_cast<std::size_t>(side * 2 + 1)]->setChecked(orders[side] == Order::Reversed);
        text(side == 0 ? kUpOrder : kDownOrder, known ? nullptr : linkstatus::OrderText(orders[side]));
        const bool* visible = side == 0 ? v.upstreamLaneVisible : v.downstreamLaneVisible;
        const std::uint8_t bits = side == 0 ? v.upstreamPolarity : v.downstreamPolarity;
        // Bit k belongs to lane k, so bits 0x05 check L0 and L2. Visibility comes from a separate
        // array, and a hidden lane may still carry a check mark.
        for (int k = 0; k < 8; ++k) {
            QCheckBox* c = polarity_[static_cast<std::size_t>(side * 8 + k)];
            c->setVisible(visible[k]);
            c->setChecked((bits >> k) & 1u);
        }
        // Here only Normal suppresses the text; unlike the lane order above, Reversed shows its
        // wording, and the boxes stay as set in the loop.
        const Order p = side == 0 ? v.upstreamPolarityText : v.downstreamPolarityText;
        text(side == 0 ? kUpPolarity : kDownPolarity, p == Order::Normal ? nullptr : linkstatus::OrderText(p));
    }
    const bool scramblingKnown =
        v.scrambling == linkstatus::Scrambling::Rev10 || v.scrambling == linkstatus::Scrambling::Rev10a;
    for (auto* b : scrambling_) b->setVisible(scramblingKnown);
    scrambling_[0]->setChecked(v.scrambling == linkstatus::Scrambling::Rev10);
    scrambling_[1]->setChecked(v.scrambling == linkstatus::Scrambling::Rev10a);
    text(kScrambling, scramblingKnown ? nullptr : linkstatus::ScramblingText(v.scrambling));
}
