#pragma once
// Opening a setup-kind document file (analyzer and statistics setups): the
// archive is read through the document's Serialize, and a refused file is
// logged and shown in a box, leaving the document as it was.

#include <functional>
#include <string>

class QWidget;
namespace plat { class Archive; }

namespace setupdoc {

bool OpenDocumentFile(const std::string& path, QWidget* boxParent, const std::function<void(plat::Archive&)>& serialize);

} // namespace setupdoc
