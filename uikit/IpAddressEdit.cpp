#include "uikit/IpAddressEdit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace uikit {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i) layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("Field%1").arg(i));
        field->setMaxLength(3);
        field->setValidator(new QIntValidator(0, 255, field));
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        field->setAlignment(Qt::AlignCenter);
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // Three digits move on to the next field, as the system's control does.
            if (text.size() == 3 && i + 1 < fields_.size() && fields_[i]->hasFocus()) fields_[i + 1]->setFocus();
            emit FieldChanged();
        });
        layout->addWidget(field);
        fields_[i] = field;
    }
    layout->addStretch(1);
}

int IpAddressEdit::GetAddress(std::uint32_t& address) const {
    int filled = 0;
    address = 0;
    for (QLineEdit* field : fields_) {
        address <<= 8;
        const QString text = field->text().trimmed();
        if (text.isEmpty()) continue;
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && value >= 0 && value <= 255) {
            address |= static_cast<std::uint32_t>(value);
            ++filled;
        }
    }
    return filled;
}

void IpAddressEdit::SetAddress(std::uint32_t address) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(QString::number((address >> (8 * (3 - i))) & 0xFF));
}

void IpAddressEdit::Clear() {
    for (QLineEdit* field : fields_) field->clear();
}

bool IpAddressEdit::IsBlank() const {
    for (QLineEdit* field : fields_)
        if (!field->text().trimmed().isEmpty()) return false;
    return true;
}

} // namespace uikit
