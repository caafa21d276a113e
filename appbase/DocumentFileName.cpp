#include "appbase/DocumentFileName.h"

namespace app {

std::string ProposeDocumentFileName(std::string_view title, std::string_view extension) {
    std::string name(title.substr(0, title.find_first_of("-:#%;/\\")));
    name += extension;
    return name;
}

} // namespace app
