/*
 * Shows the notes in a plain-text edit and writes them back only when the text differs from what
 * Fill showed.
 */
#include "setup/ui/CSetupOptionNotePropPg.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CSetupOptionNotePropPg::CSetupOptionNotePropPg(QWidget* parent) : uikit::PropertyPage(QStringLiteral("Note"), parent)
{
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("Notes"));
    layout->addWidget(edit_);
}

void CSetupOptionNotePropPg::Fill()
{
    filled_ = true;
    edit_->setPlainText(QString::fromStdString(notes));
    // Read back because the edit turns line ends into single line feeds; notes could differ
    // unedited.
    shown_ = edit_->toPlainText();
}

void CSetupOptionNotePropPg::Collect()
{
    if (!filled_)
        return;
    const QString text = edit_->toPlainText();
    if (text != shown_)
        notes = text.toStdString();
}
