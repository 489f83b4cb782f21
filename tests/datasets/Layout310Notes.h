/*
 * Fills a TNotaDeTeste with the fields of two notes, a rich one and a nearly bare one, for a test
 * to save and sign. Both take the same road: header and issuer, then the items, then totals and
 * transport. The shared helpers give defaults and each note sets its own values after them, so a
 * later value replaces an earlier one and the order of the calls matters.
 */
#pragma once
// Notes of layout 3.10 filled through the datasets component: a complete one and one
// without recipient.
#include "WritersTestSupport.h"

namespace zeb::test::notas310 {

// The defaults fit the complete note as they stand. The note without recipient replaces three of
// them after this call, so a change here reaches both.
inline void Cabecalho(TNotaDeTeste& n) {
    n.Set({{"versao_A02", "3.10"}, {"cUF_B02", "35"}, {"cNF_B03", "1234"}, {"natOp_B04", "Venda"},
           {"indPag_B05", "0"}, {"mod_B06", "55"}, {"serie_B07", "1"}, {"nNF_B08", "77"},
           {"dhEmi_B09", "2016-03-10T10:00:00-03:00"}, {"tpNF_B11", "1"}, {"idDest_B11a", "2"},
           {"cMunFG_B12", "3550308"}, {"tpImp_B21", "1"}, {"tpEmis_B22", "1"}, {"tpAmb_B24", "2"},
           {"finNFe_B25", "1"}, {"indFinal_B25a", "1"}, {"indPres_B25b", "1"},
           {"procEmi_B26", "0"}, {"verProc_B27", "zeb 1"}});
    n.Set(Emitente());
}

inline void TotaisETransporte(TNotaDeTeste& n, const TValores& aTotais) {
    // Totals a note does not pass stay at 0.00 instead of missing: the note without recipient
    // gives only vProd_W07 and vNF_W16. The sharing totals (W04c, W04e, W04g) have no default, so
    // they exist only when passed.
    const TValores zeros = {{"vBC_W03", "0.00"}, {"vICMS_W04", "0.00"}, {"vICMSDeson_W04a", "0.00"},
                            {"vBCST_W05", "0.00"}, {"vST_W06", "0.00"}, {"vProd_W07", "0.00"},
                            {"vFrete_W08", "0.00"}, {"vSeg_W09", "0.00"}, {"vDesc_W10", "0.00"},
                            {"vII_W11", "0.00"}, {"vIPI_W12", "0.00"}, {"vPIS_W13", "0.00"},
                            {"vCOFINS_W14", "0.00"}, {"vOutro_W15", "0.00"}, {"vNF_W16", "0.00"},
                            {"modFrete_X02", "9"}};
    n.Set(zeros);
    // Must follow the zeros, which would otherwise wipe the caller's totals and its modFrete_X02.
    n.Set(aTotais);
}

// Two items (ICMS00 with IPI and the interstate sharing, ICMS60), PIS/COFINS, a pick-up
// place without CNPJ, a carrier with its vehicle, volumes with seals and billing.
inline void NotaCompleta(TNotaDeTeste& n) {
    Cabecalho(n);
    n.Set({{"CPF_E03", "12345678909"}, {"xNome_E04", "Cliente & Filhos"}, {"xLgr_E06", "Rua C"},
           {"nro_E07", "3"}, {"xBairro_E09", "Bairro"}, {"cMun_E10", "3304557"},
           {"xMun_E11", "Rio de Janeiro"}, {"UF_E12", "RJ"}, {"CEP_E13", "20010000"},
           {"indIEDest_E16a", "9"}, {"email_E19", "c@d.br"}, {"xLgr_F03", "Rua B"},
           {"nro_F04", "2"}, {"xBairro_F06", "Bairro"}, {"cMun_F07", "3550308"},
           {"xMun_F08", "São Paulo"}, {"UF_F09", "SP"}});
    n.Item(ProdutoSimples("1", "A1", "100.00"));
    // The sharing splits the rate difference: 20% less 12% of 100.00 is 8.00, of which 40% (3.20)
    // goes to the destination and 60% (4.80) to the origin.
    n.Set({{"orig_N11", "0"}, {"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "100.00"},
           {"pICMS_N16", "12.00"}, {"vICMS_N17", "12.00"}, {"cEnq_O06", "999"}, {"CST_O09", "50"},
           {"vBC_O10", "100.00"}, {"pIPI_O13", "5.00"}, {"vIPI_O14", "5.00"}, {"CST_Q06", "01"},
           {"vBC_Q07", "100.00"}, {"pPIS_Q08", "1.65"}, {"vPIS_Q09", "1.65"}, {"CST_S06", "01"},
           {"vBC_S07", "100.00"}, {"pCOFINS_S08", "7.60"}, {"vCOFINS_S11", "7.60"},
           {"vBCUFDest_NA03", "100.00"}, {"pFCPUFDest_NA05", "2.00"}, {"pICMSUFDest_NA07", "20.00"},
           {"pICMSInter_NA09", "12.00"}, {"pICMSInterPart_NA11", "40.00"},
           {"vFCPUFDest_NA13", "2.00"}, {"vICMSUFDest_NA15", "3.20"}, {"vICMSUFRemet_NA17", "4.80"}});
    n.Item(ProdutoSimples("2", "B2", "50.00"));
    n.Set({{"orig_N11", "0"}, {"CST_N12", "60"}, {"vBCSTRet_N26", "50.00"}, {"vICMSSTRet_N27", "9.00"},
           {"CST_Q06", "04"}, {"CST_S06", "04"}});
    // The totals must agree with the items: vProd is 100.00 + 50.00, and vNF adds the 5.00 of IPI
    // to reach 155.00. The ICMS withheld earlier on the second item is not summed.
    TotaisETransporte(n, {{"vBC_W03", "100.00"}, {"vICMS_W04", "12.00"}, {"vFCPUFDest_W04c", "2.00"},
                          {"vICMSUFDest_W04e", "3.20"}, {"vICMSUFRemet_W04g", "4.80"},
                          {"vProd_W07", "150.00"}, {"vIPI_W12", "5.00"}, {"vPIS_W13", "1.65"},
                          {"vCOFINS_W14", "7.60"}, {"vNF_W16", "155.00"}, {"modFrete_X02", "0"},
                          {"CNPJ_X04", "11222333000181"}, {"xNome_X06", "Transportes"},
                          {"IE_X07", "ISENTO"}, {"xEnder_X08", "Rua D"}, {"xMun_X09", "Campinas"},
                          {"UF_X10", "SP"}, {"placa_X19", "ABC1234"}, {"UF_X20", "SP"},
                          {"qVol_X27", "2"}, {"esp_X28", "CAIXA"}, {"pesoB_X32", "10.000"},
                          {"nLacre_X34", "L1"}, {"nFat_Y03", "F1"}, {"vOrig_Y04", "155.00"},
                          {"vLiq_Y06", "155.00"}});
    // A second seal for the first volume, whose L1 came with the totals. It is saved before the
    // next VOL record opens, and both seals are expected inside the first vol.
    n.Part("LACRE", {{"nLacre_X34", "L2"}});
    n.ds.SalvarPart("LACRE");
    n.Part("VOL", {{"qVol_X27", "1"}, {"esp_X28", "PACOTE"}});
    // Two instalments of 77.50 add up to the 155.00 of vLiq_Y06.
    for (const char* parcela : {"001", "002"})
        n.Part("DUP", {{"nDup_Y08", parcela}, {"dVenc_Y09", "2016-04-10"}, {"vDup_Y10", "77.50"}});
}

// A note without recipient data (an NFC-e sale, say) and a single service-free item.
inline void NotaSemDestinatario(TNotaDeTeste& n) {
    Cabecalho(n);
    // Has to come after the header, whose 55, 2 and 1 it replaces.
    n.Set({{"mod_B06", "65"}, {"idDest_B11a", "1"}, {"tpImp_B21", "4"}});
    n.Item(ProdutoSimples("1", "A1", "10.00"));
    n.Set({{"orig_N11", "0"}, {"CSOSN_N12a", "102"}});
    TotaisETransporte(n, {{"vProd_W07", "10.00"}, {"vNF_W16", "10.00"}});
}

}  // namespace zeb::test::notas310
