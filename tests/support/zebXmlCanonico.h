#pragma once
// Comparing XML documents by their canonical form (C14N 1.0 through libxml2), so that
// attribute order, quoting, empty-element forms and namespace declarations made
// redundant do not count.
#include <gtest/gtest.h>

#include <string>

namespace zeb::test {

// The canonical text of the document; EXPECT-friendly "<erro: ...>" when it does not parse.
std::string XmlCanonico(const std::string& aXml);

// Both texts give the same canonical document; otherwise the two canonical texts.
::testing::AssertionResult MesmoXmlCanonico(const std::string& aEsperado, const std::string& aObtido);

}  // namespace zeb::test
