#pragma once
// A small dataset dictionary holding every group the NF-e document looks up, with a few
// fields each; the item groups are linked to "H". Written to a file for the tests.
#include <string>
#include <vector>

namespace zeb::test {

// The dictionary text.
std::string NFeDicionarioPequeno();
// Writes it as "NFeDataSets.xml" into the folder and returns the path.
std::string GravarNFeDicionarioPequeno(const std::string& aPasta);
// The same with TX2 positions of its own ("rec") for the records of a small note, written
// as "NFeDataSets.xml" into the folder (created when missing); returns the path.
std::string GravarNFeDicionarioTX2(const std::string& aPasta);
// A TX2 text of these lines, each ended by CR LF.
std::string TextoTX2(const std::vector<std::string>& aLinhas);

}  // namespace zeb::test
