// Notes of layout 3.10 built through the datasets component, signed with the test
// certificate through the server and validated by the official 3.10 schema.
#include "support/NFeAssinadaTestSupport.h"
#include "Layout310Notes.h"

namespace zeb::test {
namespace {

using namespace notas310;

TEST(Layout310SignedNoteTest, SignedNotesValidateAgainstTheOfficialSchema) {
    struct TCaso {
        const char* nome;
        void (*preencher)(TNotaDeTeste&);
        // Pieces are plain substrings of the unsigned note. One that spans a closing and an
        // opening tag also pins order, as "</lacres></vol><vol>" keeps both seals in the first
        // volume.
        std::vector<std::string> contem, naoContem;
    } casos[] = {
        {"complete note", &NotaCompleta,
         {"<ICMS00>", "<ICMS60>", "<IPITrib>", "<PISAliq>", "<COFINSNT>", "</ICMSUFDest></imposto>",
          "<retirada><CNPJ/>", "<xMun>São Paulo</xMun>", "<xNome>Cliente &amp; Filhos</xNome>",
          "<lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol><vol>",
          "<dup><nDup>002</nDup>"},
         {}},
        {"no recipient", &NotaSemDestinatario, {"<ICMSSN102>"}, {"<dest", "<enderDest"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNotaDeTeste nota(pl_008i2);
        c.preencher(nota);
        const std::string infNFe = nota.Salvar();
        // Checked before signing, so a wrong group is reported by its own text and not only as a
        // schema error.
        for (const std::string& s : c.contem) EXPECT_NE(infNFe.find(s), std::string::npos) << s;
        for (const std::string& s : c.naoContem) EXPECT_EQ(infNFe.find(s), std::string::npos) << s;

        const std::string nfe = AssinarNFe(infNFe);
        // Stops the whole test, later cases included: without a signature the schema result would
        // say nothing about the note's content.
        ASSERT_NE(nfe.find("<Signature"), std::string::npos);
        EXPECT_EQ(ErrosDoEsquema(nfe, "nfe_v3.10.xsd"), "") << nfe;
    }
}

}  // namespace
}  // namespace zeb::test
