// Whole notes of layout 4.00 built through the datasets component, signed and checked
// against the official schema; the same notes written by pl_009.
#include "support/NFeAssinadaTestSupport.h"

namespace zeb::test {
namespace {

// One note with the pieces that tell whether it was written correctly, shared by both tests below.
struct TCasoNota {
    const char* Nome;
    // A function and not a ready list, so the steps are made when a test runs and not while the
    // table is set up.
    TPassos (*Nota)();
    // Passed on to GerarInfNFe, where it selects the dictionary with the export requirements.
    bool Exportacao;
    std::vector<std::string> Contem;     // pieces the pl_009k note holds
    std::vector<std::string> Ausentes;   // pieces it must not hold
    std::vector<std::string> SoPl009k;   // what pl_009 leaves out, in document order
};

// Lets GoogleTest show a failing case by its name instead of its bytes.
void PrintTo(const TCasoNota& caso, std::ostream* os) { *os << caso.Nome; }

// The two origins share out the whole fuel, 70.00 and 30.00 per cent. The text is one unbroken
// piece because it is also cut out of the note as a whole below.
const std::string kOrigens =
    "<pBio>12.00</pBio><origComb><indImport>0</indImport><cUFOrig>35</cUFOrig><pOrig>70.00</pOrig>"
    "</origComb><origComb><indImport>1</indImport><cUFOrig>33</cUFOrig><pOrig>30.00</pOrig></origComb>";
// 2.0000 units at 1.2000 each give the 2.40. The outer ICMS element is included because pl_009
// leaves out the whole group for CST 61, not just its content.
const std::string kICMS61 =
    "<ICMS><ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>2.0000</qBCMonoRet>"
    "<adRemICMSRet>1.2000</adRemICMSRet><vICMSMonoRet>2.40</vICMSMonoRet></ICMS61></ICMS>";
// The total shows the quantity with two decimals, where the item has four.
const std::string kTotaisMono = "<qBCMonoRet>2.00</qBCMonoRet><vICMSMonoRet>2.40</vICMSMonoRet>";

// The FCP withheld for the second item is net of its own: 2% of 28.00 is 0.56, less 0.40 leaves
// 0.16. An empty last list states that pl_009 and pl_009k write the very same text.
const TCasoNota kCasos[] = {
    {"Modelo55DoisItens", notas::Modelo55DoisItens, false,
     {"<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>20.00</vBC><pICMS>18.00</pICMS>"
      "<vICMS>3.60</vICMS><pFCP>2.00</pFCP><vFCP>0.40</vFCP></ICMS00>",
      "<vBCFCP>20.00</vBCFCP><pFCP>2.00</pFCP><vFCP>0.40</vFCP><modBCST>4</modBCST>",
      "<vBCFCPST>28.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>0.16</vFCPST></ICMS10>",
      "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>20.00</vBC><pIPI>5.00</pIPI>"
      "<vIPI>1.00</vIPI></IPITrib></IPI>",
      "<pag><detPag><tPag>15</tPag><vPag>43.96</vPag></detPag></pag>"},
     {"<indPag>"},
     {}},
    {"Modelo65SemDestinatario", notas::Modelo65SemDestinatario, false,
     {"<detPag><tPag>03</tPag><vPag>25.00</vPag><card><tpIntegra>2</tpIntegra><tBand>01</tBand>"
      "</card></detPag><vTroco>5.00</vTroco></pag>",
      "<PISNT><CST>07</CST></PISNT>"},
     {"<dest>", "<enderDest>"},
     {}},
    {"RastroEMedicamento", notas::RastroEMedicamento, false,
     {"<rastro><nLote>LOTE-A</nLote><qLote>1.000</qLote><dFab>2024-01-10</dFab>"
      "<dVal>2026-01-10</dVal></rastro><rastro><nLote>LOTE-B</nLote>",
      "</rastro><med><cProdANVISA>1234567890123</cProdANVISA><vPMC>12.50</vPMC></med></prod>",
      "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"},
     {},
     {}},
    {"Combustivel", notas::Combustivel, false,
     {"<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA C COMUM</descANP><UFCons>SP</UFCons>" +
          kOrigens + "</comb>",
      kICMS61, kTotaisMono},
     {"<ICMSST>"},
     {kOrigens, kICMS61, kTotaisMono}},
    {"Exportacao", notas::Exportacao, true,
     {"<dest><idEstrangeiro>AR30712345</idEstrangeiro><xNome>COMPRADOR EXTERIOR SA</xNome>",
      "<UF>EX</UF><cPais>0639</cPais><xPais>ARGENTINA</xPais></enderDest><indIEDest>9</indIEDest>",
      "<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>PORTO DE SANTOS</xLocExporta></exporta>",
      "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>", "<idDest>3</idDest>"},
     {},
     {}},
};

class Layout400Nota : public ::testing::TestWithParam<TCasoNota> {};

TEST_P(Layout400Nota, SignedNoteValidatesAgainstTheOfficialSchema) {
    const TCasoNota& caso = GetParam();
    const std::string infNFe = GerarInfNFe(caso.Nota(), pl_009k, caso.Exportacao);
    // Looked for in the unsigned text, so a missing piece shows the note without the signature
    // around it.
    for (const std::string& parte : caso.Contem) EXPECT_NE(infNFe.find(parte), std::string::npos) << parte << "\n" << infNFe;
    for (const std::string& parte : caso.Ausentes) EXPECT_EQ(infNFe.find(parte), std::string::npos) << parte;

    const std::string nfe = AssinarNFe(infNFe);
    EXPECT_EQ(ErrosDoEsquema(nfe), "") << nfe;
    // A note can fit the schema and still carry a signature that does not match its content, hence
    // the separate check.
    EXPECT_TRUE(AssinaturaConfere(nfe));
}

TEST_P(Layout400Nota, Pl009WritesTheSameNoteWithoutTheLaterAdditions) {
    const TCasoNota& caso = GetParam();
    // The expected pl_009 text is not stored but derived: the pl_009k note with the later
    // additions cut out.
    std::string esperado = GerarInfNFe(caso.Nota(), pl_009k, caso.Exportacao);
    size_t de = 0;
    for (const std::string& parte : caso.SoPl009k) {
        // The search goes on from the last cut, so the pieces must be listed in document order;
        // one listed too late is not found and stops the test. After the erase, de already points
        // at the text that followed the piece.
        de = esperado.find(parte, de);
        ASSERT_NE(de, std::string::npos) << parte;
        esperado.erase(de, parte.size());
    }
    // Full equality, so pl_009 may neither keep an addition nor lose or move anything else.
    EXPECT_EQ(GerarInfNFe(caso.Nota(), pl_009, caso.Exportacao), esperado);
}

INSTANTIATE_TEST_SUITE_P(Notas, Layout400Nota, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.Nome); });

}  // namespace
}  // namespace zeb::test
