#pragma once
// Writing small XML documents as text in the tests.
#include <string>

namespace zeb::test {

// The text with &, <, > and " written as entities.
std::string XmlEscape(const std::string& text);

// <name>content</name>; the content is markup, not escaped.
inline std::string Tag(const std::string& name, const std::string& content) {
    return "<" + name + ">" + content + "</" + name + ">";
}

}  // namespace zeb::test
