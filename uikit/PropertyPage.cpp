/*
 * Builds a page with its tab title, as yet without a sheet.
 */
#include "uikit/PropertyPage.h"

namespace uikit {

PropertyPage::PropertyPage(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {}

} // namespace uikit
