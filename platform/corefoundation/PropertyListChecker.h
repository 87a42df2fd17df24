// A strict look at an XML property list before it is parsed: the parser is
// lenient (it reads "abc" as the integer 0 and ignores text after the root),
// so untrusted input is first held to the property-list grammar here.
#pragma once

#include <string_view>

namespace kvcf {

// True when the text is one <plist> element holding one value built only from
// dict, array, key, string, integer, real, data, true and false, nested at
// most maxDepth containers deep, with well-formed integer, real and base64 text.
bool isStrictXMLPropertyList(std::string_view xml, int maxDepth);

}  // namespace kvcf
