#pragma once
// What the two TX2 readers of the unit share: the record actions that open a repeatable
// part, the size check of a value and the messages of a line that cannot be read.
#include <string>

namespace zeb {

class TzebNFeDataSets;
class TzebNFeXMLField;

namespace tx2 {

// Runs the part action of the record-id table for a record that opens or saves a part
// ("B13", "X26", "X33", "Z07", ...); a record without one does nothing.
void AcaoDeParte(TzebNFeDataSets& aDS, const std::string& aId);
// The reason a value cannot be stored in the field because it is longer than the field
// admits; "" when it fits.
std::string ExcessoDoValor(TzebNFeXMLField& aField, const std::string& aValor);
// "Registro ID, posição N (field): reason".
std::string Contexto(const std::string& aRegistro, int aPosicao, const std::string& aCampo,
                     const std::string& aCausa);
// The line-conversion message: the line number (from 0), its text and the reason.
std::string FalhaDaLinha(int aLinha, const std::string& aTexto, const std::string& aCausa);

}  // namespace tx2
}  // namespace zeb
