// How a host has a note checked against the tax authority's rejection rules before it is
// signed: with ValidaRegrasNegocio on, Salvar runs the list of the note's schema version
// (here layout 3.10, pl_008i2) and raises the first rule the note breaks, with its code and
// message. The note is saved all the same (it is in LoteNFe), so the host can mend a field
// and save again. This note's total (vNF) is 90.00 where its items add up to 100.00.
#include <ctime>
#include <iostream>
#include <utility>

#include "core/zebNFeException.h"
#include "datasets/zebNFeDataSets.h"

namespace {

// Now as a layout 3.10 issue time in Brasília's offset.
std::string Agora() {
    const std::time_t t = std::time(nullptr) - 3 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
    return texto;
}

using TCampos = std::initializer_list<std::pair<const char*, std::string>>;

void Preencher(zeb::TzebNFeDataSets& ds, TCampos campos) {
    for (const auto& [campo, valor] : campos) ds.Campo(campo).SetAsString(valor);
}

}  // namespace

int main(int argc, char** argv) {
    zeb::TzebNFeDataSets ds;
    ds.SetVersaoEsquema(zeb::pl_008i2);
    ds.SetXMLDicionario(argc > 1 ? argv[1] : "templates/NFeDataSets_v3.10.xml");
    ds.SetValidaRegrasNegocio(true);
    try {
        ds.Incluir();
        Preencher(ds, {{"versao_A02", "3.10"}, {"cUF_B02", "35"}, {"cNF_B03", "10203040"},
                       {"natOp_B04", "VENDA"}, {"indPag_B05", "0"}, {"mod_B06", "55"},
                       {"serie_B07", "1"}, {"nNF_B08", "1001"}, {"dhEmi_B09", Agora()},
                       {"tpNF_B11", "1"}, {"idDest_B11a", "1"}, {"cMunFG_B12", "3550308"},
                       {"tpImp_B21", "1"}, {"tpEmis_B22", "1"}, {"tpAmb_B24", "2"},
                       {"finNFe_B25", "1"}, {"indFinal_B25a", "0"}, {"indPres_B25b", "1"},
                       {"procEmi_B26", "0"}, {"verProc_B27", "uso-regras 1.0"},
                       {"CNPJ_C02", "12345678000195"}, {"xNome_C03", "EMPRESA TESTE LTDA"},
                       {"xLgr_C06", "RUA UM"}, {"nro_C07", "100"}, {"xBairro_C09", "CENTRO"},
                       {"cMun_C10", "3550308"}, {"xMun_C11", "SAO PAULO"}, {"UF_C12", "SP"},
                       {"CEP_C13", "01001000"}, {"IE_C17", "111222333444"}, {"CRT_C21", "3"},
                       {"CNPJ_E02", "11222333000181"}, {"xNome_E04", "CLIENTE LTDA"},
                       {"xLgr_E06", "RUA DOIS"}, {"nro_E07", "200"}, {"xBairro_E09", "CENTRO"},
                       {"cMun_E10", "3550308"}, {"xMun_E11", "SAO PAULO"}, {"UF_E12", "SP"},
                       {"CEP_E13", "01002000"}, {"cPais_E14", "1058"}, {"xPais_E15", "BRASIL"},
                       {"indIEDest_E16a", "1"}, {"IE_E17", "555666777888"}});
        ds.IncluirItem();
        Preencher(ds, {{"nItem_H02", "1"}, {"cProd_I02", "P1"}, {"xProd_I04", "PRODUTO 1"},
                       {"NCM_I05", "61091000"}, {"CFOP_I08", "5102"}, {"uCom_I09", "UN"},
                       {"qCom_I10", "1.0000"}, {"vUnCom_I10a", "100.00"}, {"vProd_I11", "100.00"},
                       {"uTrib_I13", "UN"}, {"qTrib_I14", "1.0000"}, {"vUnTrib_I14a", "100.00"},
                       {"indTot_I17b", "1"}, {"orig_N11", "0"}, {"CST_N12", "00"},
                       {"modBC_N13", "3"}, {"vBC_N15", "100.00"}, {"pICMS_N16", "18.00"},
                       {"vICMS_N17", "18.00"}, {"CST_Q06", "01"}, {"vBC_Q07", "100.00"},
                       {"pPIS_Q08", "1.65"}, {"vPIS_Q09", "1.65"}, {"CST_S06", "01"},
                       {"vBC_S07", "100.00"}, {"pCOFINS_S08", "7.60"}, {"vCOFINS_S11", "7.60"}});
        Preencher(ds, {{"vBC_W03", "100.00"}, {"vICMS_W04", "18.00"}, {"vICMSDeson_W04a", "0.00"},
                       {"vBCST_W05", "0.00"}, {"vST_W06", "0.00"}, {"vProd_W07", "100.00"},
                       {"vFrete_W08", "0.00"}, {"vSeg_W09", "0.00"}, {"vDesc_W10", "0.00"},
                       {"vII_W11", "0.00"}, {"vIPI_W12", "0.00"}, {"vPIS_W13", "1.65"},
                       {"vCOFINS_W14", "7.60"}, {"vOutro_W15", "0.00"}, {"vNF_W16", "90.00"},
                       {"modFrete_X02", "9"}});
        ds.Salvar();
        std::cout << "A nota passou pelas regras de rejeição.\n";
    } catch (const zeb::EzebNFeRuleException& e) {
        std::cout << "Rejeitada: " << e.Message() << "\n"
                  << "Notas no lote: " << ds.LoteNFe().Count() << "\n";
        return 0;
    } catch (const zeb::Exception& e) {
        std::cerr << e.ClassName() << ": " << e.Message() << "\n";
        return 1;
    }
}
