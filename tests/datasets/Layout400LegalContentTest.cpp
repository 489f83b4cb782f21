// Notes of unusual but legal content through the whole datasets road: filled, saved,
// signed, validated by the installed and the reference schema, and read back.
#include "support/NFeAssinadaTestSupport.h"
#include "binding/NFeVelkor_TLB.h"

namespace zeb::test {
namespace {

// The note's elements sit in a default namespace, and an XPath name without prefix matches none of
// them, so the paths below use this prefix.
const std::string kNfx = "xmlns:nfx=\"http://www.portalfiscal.inf.br/nfe\"";

std::string Rep(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// One note and what must be read back from it after signing.
struct TCasoConteudo {
    const char* Nome;
    TPassos Nota;
    std::vector<std::pair<std::string, std::string>> Lidos;  // path in the signed note, text
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const TCasoConteudo& caso, std::ostream* os) { *os << caso.Nome; }

// A third item of fuel with CST 60: the values withheld before, and those passed as given.
TPassos ItemCombustivelCst60(const TPassos& aRepasse) {
    // The caller's steps come last. With none the item is written as ICMS60; with values passed on
    // it becomes ICMSST, and the two cases below check that one group excludes the other.
    return notas::Item("3", TPassos{{"NCM_I05", "27101259"},   {"CFOP_I08", "5656"},
                                    {"uCom_I09", "L"},          {"uTrib_I13", "L"},
                                    {"cProdANP_LA02", "320102001"},
                                    {"descANP_LA03", "GASOLINA C COMUM"},
                                    {"UFCons_LA06", "SP"},      {"orig_N11", "0"},
                                    {"CST_N12", "60"},          {"vBCSTRet_N26", "10.00"},
                                    {"pST_N26a", "18.00"},      {"vICMSSubstituto_N26b", "1.00"},
                                    {"vICMSSTRet_N27", "1.80"}, {"CST_Q06", "07"},
                                    {"CST_S06", "07"}} +
                                aRepasse);
}

// Sixty characters as read, but 180 once each & is written as &amp;. The schema counts the read
// characters, so a writer that cut the escaped text would lose part of the name.
const std::string kEmitente60 = Rep("A&", 30);
// Each text as long as its field.
const std::string kEmitenteAspas = Rep("O'Reilly \"<Cia>\" ", 3) + "O'R \"<C>\"";
// Three times 15 characters plus a tail of 15 gives 60.
const std::string kDestinatario = Rep("<D'Avila> \"SA\" ", 3) + "<D'Avila>\"SA\"<>";
const std::string kNatOp = Rep("\"'", 30);
// 120 characters as read, 360 when written with &lt; and &gt;.
const std::string kProduto = Rep("<x>", 40);
const std::string kEstrangeiro = "JOHN O'NEIL & SONS <UK>";

// Steps added after a ready note replace its values. The table is built at start-up from the
// constants above, in order of definition, so those must stay before it. A count() path proves
// that a group is absent.
const TCasoConteudo kCasos[] = {
    {"EmitenteCom30EComerciais", notas::Modelo55DoisItens() + TPassos{{"xNome_C03", kEmitente60}},
     {{"//nfx:emit/nfx:xNome", kEmitente60}}},
    {"AspasApostrofosEMenorMaiorNoLimite",
     notas::Modelo55DoisItens() + TPassos{{"xNome_C03", kEmitenteAspas},
                                          {"xNome_E04", kDestinatario},
                                          {"natOp_B04", kNatOp}},
     {{"//nfx:emit/nfx:xNome", kEmitenteAspas},
      {"//nfx:dest/nfx:xNome", kDestinatario},
      {"//nfx:ide/nfx:natOp", kNatOp}}},
    {"ProdutoDe120CaracteresEscapados",
     notas::Modelo55DoisItens() +
         notas::Item("3", {{"xProd_I04", kProduto}, {"orig_N11", "0"}, {"CST_N12", "40"},
                           {"CST_Q06", "07"}, {"CST_S06", "07"}}),
     {{"//nfx:det[@nItem='3']/nfx:prod/nfx:xProd", kProduto}}},
    {"Cst60CombustivelSoComORetido", notas::Modelo55DoisItens() + ItemCombustivelCst60({}),
     {{"//nfx:det[@nItem='3']//nfx:ICMS60/nfx:vICMSSTRet", "1.80"},
      {"count(//nfx:ICMSST)", "0"}}},
    {"Cst60CombustivelComRepasse",
     notas::Modelo55DoisItens() +
         ItemCombustivelCst60({{"vBCSTDest_N31", "5.00"}, {"vICMSSTDest_N32", "0.90"}}),
     {{"//nfx:det[@nItem='3']//nfx:ICMSST/nfx:vICMSSTDest", "0.90"},
      {"count(//nfx:ICMS60)", "0"}}},
    {"NFCeAConsumidorEstrangeiroSoComNome",
     notas::Modelo65SemDestinatario() +
         TPassos{{"xNome_E04", kEstrangeiro}, {"indIEDest_E16a", "9"}},
     {{"//nfx:dest/nfx:xNome", kEstrangeiro}, {"//nfx:dest/nfx:idEstrangeiro", ""},
      {"//nfx:ide/nfx:idDest", "1"}}},
};

class Layout400ConteudoLegal : public ::testing::TestWithParam<TCasoConteudo> {};

TEST_P(Layout400ConteudoLegal, ValidatesSignedAndReadsBackAsAssigned) {
    const TCasoConteudo& caso = GetParam();
    const std::string nfe = AssinarNFe(GerarInfNFe(caso.Nota, pl_009k));
    EXPECT_EQ(ErrosDoEsquema(nfe), "") << nfe;
    // The same note must also pass the second set of schema files, not just the one used by
    // default.
    EXPECT_EQ(ErrosDoEsquema(nfe, "nfe_v4.00.xsd", SourceDir() + "schemas/vm60/"), "");
    EXPECT_TRUE(AssinaturaConfere(nfe));
    TzebGovUtils utils;
    for (const auto& [caminho, texto] : caso.Lidos) {
        std::string lido;
        // The result is checked apart from the text: for the empty idEstrangeiro, lido would equal
        // "" even if the element had not been found.
        EXPECT_TRUE(utils.XPathSelectSingleNode(nfe, caminho, lido, kNfx, true)) << caminho;
        EXPECT_EQ(lido, texto) << caminho;
    }
}

// GoogleTest takes these names into the test names, so each Nome must be unique and hold only
// ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Notas, Layout400ConteudoLegal, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.Nome); });

}  // namespace
}  // namespace zeb::test
