// The fixed-position TX2 reader: the layout 2.00 positions of every record in its own
// tables, one handler per group.
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "datasets/conversores/zebNFeConvRecDataSet_comum.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace tx2 {

// How a sub-record opens the record its values go to, and what it does after them.
enum TAbertura {
    abNada,             // the group's current record
    abParteDoRegistro,  // the part action of the record-id table for its id
    abNovoRegistro,     // a record appended to the group
    abIncluirParte,     // IncluirPart of the group
    abCobranca,         // IncluirCobranca
};
// Runs after the values are written and before the line is dropped. With feNada the record stays
// open, for a later part action or save to deal with.
enum TFechamento { feNada, feSalvarParte, feCobranca };

// While a repeating handler runs again: the first line is still of its group.
enum TRepeticao {
    // One pass over the sub-records per dispatch; a line left over goes back to PopulaDataSet.
    rpNao,
    rpLetra,           // the id holds the group's letter, in any case
    rpLetraMaiuscula,  // the id holds the group's letter in upper case
    rpIgual,           // the id is the group's
    rpZ,               // the id holds a "Z" and is neither "ZA" nor "ZB"
};

struct TPosicaoFixa {
    // Counted with the id as 1, so the first value of a line is position 2.
    int Posicao;
    const char* Campo;
    // nullptr means that the name in Campo serves every layout.
    const char* CampoPl008a = nullptr;  // the field under pl_008a, when it differs
};

struct TSubFixo {
    const char* Id;
    std::vector<TPosicaoFixa> Campos;
    // When false, a second line with the same id is left for the next pass of the group or, if the
    // group does not repeat, for the dispatch.
    bool Repete = false;  // read again while the next line has its id
    TAbertura Abre = abNada;
    TFechamento Fecha = feNada;
    const char* Grupo = "";                // of Abre and Fecha
    // Nested records, read while their parent is the latest one: each "I18" line takes the "I25"
    // lines right after it before the next "I18" is looked for.
    std::vector<TSubFixo> Seguintes = {};  // read after each of its lines
};

struct TGrupoFixo {
    const char* Id;
    TRepeticao Repete;
    std::vector<TSubFixo> Sub;
    // Set where the dispatch has already matched the line to the group, so the id is not compared
    // again.
    bool SemTesteDeId = false;  // the first sub-record takes the line whatever its id
    // Called once when the group has no more lines, so it sees the values of all its sub-records
    // whatever their order.
    void (*Depois)(TzebNFeDataSets&) = nullptr;
};

}  // namespace tx2

namespace {

using namespace tx2;

// A recipient with a CPF only: the CNPJ is written "NULL", which the XML leaves out.
void CnpjNuloParaCpf(TzebNFeDataSets& ds) {
    // Runs after the whole group because CNPJ and CPF come in separate records. A CNPJ that was
    // given is kept, and with neither of the two the field stays empty.
    if (!ds.Campo("CPF_E03").AsString().empty() && ds.Campo("CNPJ_E02").AsString().empty())
        ds.Campo("CNPJ_E02").SetAsString("NULL");
}

// The handlers, their sub-records in reading order and the field of each position. The
// vehicle's cylinder capacity and traction take the layout 2.00 names (cilin, CMT).
const std::vector<TGrupoFixo> kGrupos = {
    {"A", rpNao, {
        {"A", {{2, "versao_A02"}, {3, "Id_A03"}}},
    }, true},
    {"B", rpLetra, {
        {"B", {{2, "cUF_B02"}, {3, "cNF_B03"}, {4, "natOp_B04"}, {5, "indPag_B05"}, {6, "mod_B06"}, {7, "serie_B07"}, {8, "nNF_B08"}, {9, "dEmi_B09", "dhEmi_B09"}, {10, "dSaiEnt_B10", "dhSaiEnt_B10"}, {11, "tpNF_B11"}, {12, "cMunFG_B12"}, {13, "tpImp_B21"}, {14, "tpEmis_B22"}, {15, "cDV_B23"}, {16, "tpAmb_B24"}, {17, "finNFe_B25"}, {18, "procEmi_B26"}, {19, "verProc_B27"}}},
        {"B13", {{2, "refNFe_B13"}}, false, abParteDoRegistro, feSalvarParte, "NREF"},
        {"B14", {{2, "cUF_B15"}, {3, "AAMM_B16"}, {4, "CNPJ_B17"}, {5, "Mod_B18"}, {6, "serie_B19"}, {7, "nNF_B20"}}, false,
         abNovoRegistro, feSalvarParte, "NREF"},
    }},
    {"C", rpLetraMaiuscula, {
        {"C02", {{2, "CNPJ_C02"}}},
        {"C02a", {{2, "CPF_C02a"}}},
        {"C", {{2, "xNome_C03"}, {3, "xFant_C04"}, {4, "IE_C17"}, {5, "IEST_C18"}, {6, "IM_C19"}, {7, "CNAE_C20"}}},
        {"C05", {{2, "xLgr_C06"}, {3, "nro_C07"}, {4, "xCpl_C08"}, {5, "xBairro_C09"}, {6, "cMun_C10"}, {7, "xMun_C11"}, {8, "UF_C12"}, {9, "CEP_C13"}, {10, "cPais_C14"}, {11, "xPais_C15"}, {12, "fone_C16"}}},
    }},
    {"D", rpNao, {
        {"D", {{2, "CNPJ_D02"}, {3, "xOrgao_D03"}, {4, "matr_D04"}, {5, "xAgente_D05"}, {6, "fone_D06"}, {7, "UF_D07"}, {8, "nDAR_D08"}, {9, "dEmi_D09"}, {10, "vDAR_D10"}, {11, "repEmi_D11"}, {12, "dPag_D12"}}},
    }},
    {"E", rpLetra, {
        {"E", {{2, "xNome_E04"}, {3, "IE_E17"}, {4, "ISUF_E18"}}},
        {"E02", {{2, "CNPJ_E02"}}},
        {"E03", {{2, "CPF_E03"}}},
        {"E03a", {{2, "idEstrangeiro_E03a"}}},
        {"E05", {{2, "xLgr_E06"}, {3, "nro_E07"}, {4, "xCpl_E08"}, {5, "xBairro_E09"}, {6, "cMun_E10"}, {7, "xMun_E11"}, {8, "UF_E12"}, {9, "CEP_E13"}, {10, "cPais_E14"}, {11, "xPais_E15"}, {12, "fone_E16"}}},
    }, false, &CnpjNuloParaCpf},
    {"F", rpNao, {
        {"F", {{2, "CNPJ_F02"}, {3, "xLgr_F03"}, {4, "nro_F04"}, {5, "xCpl_F05"}, {6, "xBairro_F06"}, {7, "cMun_F07"}, {8, "xMun_F08"}, {9, "UF_F09"}}},
    }},
    {"G", rpNao, {
        {"G", {{3, "xLgr_G03"}, {4, "nro_G04"}, {5, "xCpl_G05"}, {6, "xBairro_G06"}, {7, "cMun_G07"}, {8, "xMun_G08"}, {9, "UF_G09"}}},
        {"G02", {{2, "CNPJ_G02"}}},
        {"G02a", {{2, "CPF_G02a"}}},
    }},
    {"H", rpNao, {
        {"H", {{2, "nItem_H02"}, {3, "infAdProd_V01"}}},
    }, true},
    {"I", rpNao, {
        {"I", {{2, "cProd_I02"}, {3, "cEAN_I03"}, {4, "xProd_I04"}, {5, "NCM_I05"}, {6, "EXTIPI_I06"}, {7, "genero_I07"}, {8, "CFOP_I08"}, {9, "uCom_I09"}, {10, "qCom_I10"}, {11, "vUnCom_I10a"}, {12, "vProd_I11"}, {13, "cEANTrib_I12"}, {14, "uTrib_I13"}, {15, "qTrib_I14"}, {16, "vUnTrib_I14a"}, {17, "VFrete_I15"}, {18, "VSeg_I16"}, {19, "VDesc_I17"}}},
        {"I18", {{2, "NDI_I19"}, {3, "DDI_I20"}, {4, "XLocDesemb_I21"}, {5, "UFDesemb_I22"}, {6, "DDesemb_I23"}, {7, "CExportador_I24"}}, true,
         abParteDoRegistro, feNada, "", {
             {"I25", {{2, "NAdicao_I26"}, {3, "NSeqAdic_I27"}, {4, "CFabricante_I28"}, {5, "VDescDI_I29"}}, true, abParteDoRegistro},
         }},
    }},
    {"J", rpNao, {
        {"J", {{2, "tpOp_J02"}, {3, "chassi_J03"}, {4, "cCor_J04"}, {5, "xCor_J05"}, {6, "pot_J06"}, {7, "cilin_J07"}, {8, "pesoL_J08"}, {9, "pesoB_J09"}, {10, "nSerie_J10"}, {11, "tpComb_J11"}, {12, "nMotor_J12"}, {13, "CMT_J13"}, {14, "dist_J14"}, {15, "RENAVAM_J15"}, {16, "anoMod_J16"}, {17, "anoFab_J17"}, {18, "tpPint_J18"}, {19, "tpVeic_J19"}, {20, "espVeic_J20"}, {21, "VIN_J21"}, {22, "condVeic_J22"}, {23, "cMod_J23"}}},
    }},
    {"K", rpNao, {
        {"K", {{2, "nLote_K02"}, {3, "qLote_K03"}, {4, "dFab_K04"}, {5, "dVal_K05"}, {6, "vPMC_K06"}}, true, abParteDoRegistro},
    }},
    {"L", rpNao, {
        {"L", {{2, "tpArma_L02"}, {3, "nSerie_L03"}, {4, "nCano_L04"}, {5, "descr_L05"}}, true, abParteDoRegistro},
    }},
    {"L01", rpIgual, {
        {"L01", {{2, "cProdANP_L102"}, {3, "CODIF_L103"}, {4, "qTemp_L104"}}, false, abParteDoRegistro},
        {"L105", {{2, "qBCProd_L106"}, {3, "vAliqProd_L107"}, {4, "vCIDE_L108"}}, true},
        {"L109", {{2, "vBCICMS_L110"}, {3, "vICMS_L111"}, {4, "vBCICMSST_L112"}, {5, "vICMSST_L113"}}},
        {"L114", {{2, "vBCICMSSTDest_L115"}, {3, "vICMSSTDest_L116"}}, true},
        {"L117", {{2, "vBCICMSSTCons_L118"}, {3, "vICMSSTCons_L119"}, {4, "UFcons_L120"}}},
    }},
    {"N", rpNao, {
        {"N", {}},
        {"N02", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBC_N13"}, {5, "vBC_N15"}, {6, "pICMS_N16"}, {7, "vICMS_N17"}}},
        {"N03", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBC_N13"}, {5, "vBC_N15"}, {6, "pICMS_N16"}, {7, "vICMS_N17"},
                 {8, "modBCST_N18"}, {9, "pMVAST_N19"}, {10, "pRedBCST_N20"}, {11, "vBCST_N21"}, {12, "pICMSST_N22"}, {13, "vICMSST_N23"}}},
        {"N04", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBC_N13"}, {5, "pRedBC_N14"}, {6, "vBC_N15"}, {7, "pICMS_N16"}, {8, "vICMS_N17"}}},
        {"N05", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBCST_N18"}, {5, "pMVAST_N19"}, {6, "pRedBCST_N20"}, {7, "vBCST_N21"}, {8, "pICMSST_N22"}, {9, "vICMSST_N23"}}},
        {"N06", {{2, "orig_N11"}, {3, "CST_N12"}}},
        {"N07", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBC_N13"}, {5, "pRedBC_N14"}, {6, "vBC_N15"}, {7, "pICMS_N16"}, {8, "vICMS_N17"}}},
        {"N08", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "vBCST_N21"}, {5, "vICMSST_N23"}}},
        {"N09", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBC_N13"}, {5, "pRedBC_N14"}, {6, "vBC_N15"}, {7, "pICMS_N16"}, {8, "vICMS_N17"},
                 {9, "modBCST_N18"}, {10, "pMVAST_N19"}, {11, "pRedBCST_N20"}, {12, "vBCST_N21"}, {13, "pICMSST_N22"}, {14, "vICMSST_N23"}}},
        {"N10", {{2, "orig_N11"}, {3, "CST_N12"}, {4, "modBC_N13"}, {5, "vBC_N15"}, {6, "pRedBC_N14"}, {7, "pICMS_N16"}, {8, "vICMS_N17"},
                 {9, "modBCST_N18"}, {10, "pMVAST_N19"}, {11, "pRedBCST_N20"}, {12, "vBCST_N21"}, {13, "pICMSST_N22"}, {14, "vICMSST_N23"}}},
    }},
    {"O", rpIgual, {
        {"O", {{2, "clENQ_O02"}, {3, "CNPJProd_O03"}, {4, "cSelo_O04"}, {5, "qSelo_O05"}, {6, "cEnq_O06"}}},
        {"O07", {{2, "CST_O09"}, {3, "vIPI_O14"}}},
        {"O10", {{2, "vBC_O10"}, {3, "pIPI_O13"}}},
        {"O11", {{2, "qUnid_O11"}, {3, "vUnid_O12"}}},
        {"O08", {{2, "CST_O09"}}},
    }},
    {"P", rpNao, {
        {"P", {{2, "vBC_P02"}, {3, "vDespAdu_P03"}, {4, "VII_P04"}, {5, "vIOF_P05"}}},
    }, true},
    {"Q", rpLetra, {
        {"Q", {}},
        {"Q02", {{2, "CST_Q06"}, {3, "vBC_Q07"}, {4, "pPIS_Q08"}, {5, "vPIS_Q09"}}},
        {"Q03", {{2, "CST_Q06"}, {3, "qBCProd_Q10"}, {4, "vAliqProd_Q11"}, {5, "vPIS_Q09"}}},
        {"Q04", {{2, "CST_Q06"}}},
        {"Q05", {{2, "CST_Q06"}, {3, "vPIS_Q09"}}},
        {"Q07", {{2, "vBC_Q07"}, {3, "pPIS_Q08"}}, true},
        {"Q10", {{2, "qBCProd_Q10"}, {3, "vAliqProd_Q11"}}, true},
    }},
    {"R", rpLetra, {
        {"R", {{2, "vPIS_R06"}}},
        {"R02", {{2, "vBC_R02"}, {3, "pPIS_R03"}}},
        {"R04", {{2, "qBCProd_R04"}, {3, "vAliqProd_R05"}}},
    }},
    {"S", rpNao, {
        {"S", {}},
        {"S02", {{2, "CST_S06"}, {3, "vBC_S07"}, {4, "pCOFINS_S08"}, {5, "vCOFINS_S11"}}},
        {"S03", {{2, "CST_S06"}, {3, "qBCProd_S09"}, {4, "vAliqProd_S10"}, {5, "vCOFINS_S11"}}},
        {"S04", {{2, "CST_S06"}}},
        {"S05", {{2, "CST_S06"}, {3, "vCOFINS_S11"}}},
        {"S07", {{2, "vBC_S07"}, {3, "pCOFINS_S08"}}},
        {"S09", {{2, "qBCProd_S09"}, {3, "vAliqProd_S10"}}},
    }},
    {"T", rpNao, {
        {"T", {{2, "vCOFINS_T06"}}},
        {"T02", {{2, "vBC_T02"}, {3, "pCOFINS_T03"}}},
        {"T04", {{2, "qBCProd_T04"}, {3, "vAliqProd_T05"}}},
    }},
    {"U", rpNao, {
        {"U", {{2, "vBC_U02"}, {3, "vAliq_U03"}, {4, "vISSQN_U04"}, {5, "cMunFG_U05"}, {6, "cListServ_U06"}}},
    }},
    {"V", rpNao, {
        {"V", {}},
    }},
    {"W", rpLetra, {
        {"W", {}},
        {"W02", {{2, "vBC_W03"}, {3, "vICMS_W04"}, {4, "vBCST_W05"}, {5, "vST_W06"}, {6, "vProd_W07"}, {7, "vFrete_W08"}, {8, "vSeg_W09"}, {9, "vDesc_W10"}, {10, "vII_W11"}, {11, "vIPI_W12"}, {12, "vPIS_W13"}, {13, "vCOFINS_W14"}, {14, "vOutro_W15"}, {15, "vNF_W16"}}},
        {"W17", {{2, "vServ_W18"}, {3, "vBC_W19"}, {4, "vISS_W20"}, {5, "vPIS_W21"}, {6, "vCOFINS_W22"}}},
        {"W23", {{2, "vRetPIS_W24"}, {3, "vRetCOFINS_W25"}, {4, "vRetCSLL_W26"}, {5, "vBCIRRF_W27"}, {6, "vIRRF_W28"}, {7, "vBCRetPrev_W29"}, {8, "vRetPrev_W30"}}},
    }},
    {"X", rpLetra, {
        {"X", {{2, "modFrete_X02"}}},
        {"X03", {{2, "xNome_X06"}, {3, "IE_X07"}, {4, "xEnder_X08"}, {5, "UF_X10"}, {6, "xMun_X09"}}},
        {"X04", {{2, "CNPJ_X04"}}},
        {"X05", {{2, "CPF_X05"}}},
        {"X11", {{2, "vServ_X12"}, {3, "vBCRet_X13"}, {4, "pICMSRet_X14"}, {5, "vICMSRET_X15"}, {6, "CFOP_X16"}, {7, "cMUNFG_X17"}}},
        {"X18", {{2, "placa_X19"}, {3, "UF_X20"}, {4, "RNTC_X21"}}},
        {"X22", {{2, "placa_X23"}, {3, "UF_X24"}, {4, "RNTC_X25"}}, true, abIncluirParte, feSalvarParte, "reboque"},
        {"X26", {{2, "qVol_X27"}, {3, "esp_X28"}, {4, "marca_X29"}, {5, "nVol_X30"}, {6, "pesoL_X31"}, {7, "pesoB_X32"}}, true,
         abParteDoRegistro, feNada, "", {
             {"X33", {{2, "nLacre_x34"}}, true, abParteDoRegistro, feSalvarParte, "lacre"},
         }},
    }},
    {"Y", rpLetra, {
        {"Y", {}},
        {"Y02", {{2, "nFat_Y03"}, {3, "vOrig_Y04"}, {4, "vDesc_Y05"}, {5, "vLiq_Y06"}}},
        {"Y07", {{2, "nDup_Y08"}, {3, "dVenc_Y09"}, {4, "vDup_Y10"}}, false, abCobranca, feCobranca},
    }},
    {"Z", rpZ, {
        {"Z", {{2, "infAdFisco_Z02"}, {3, "infCpl_Z03"}}},
        {"Z04", {{2, "xCampo_Z05"}, {3, "xTexto_Z06"}}, false, abParteDoRegistro},
        {"Z07", {{2, "xCampo_Z08"}, {3, "xTexto_Z09"}}, true, abParteDoRegistro},
        {"Z10", {{2, "nProc_Z11"}, {3, "indProc_Z12"}}, true, abParteDoRegistro},
    }},
    {"ZA", rpNao, {
        {"ZA", {{2, "UFEmbarq_ZA02"}, {3, "xLocEmbarq_ZA03"}}},
    }},
    {"ZB", rpNao, {
        {"ZB", {{2, "xNEmp_ZB02"}, {3, "xPed_ZB03"}, {4, "xCont_ZB04"}}},
    }},
};

// Finds only the ids that head a group. A sub-record id such as "C02" is not found, so outside its
// group's handler such a line is dispatched as unknown. The rows "A", "H" and "W" must exist,
// since PopulaDataSet dereferences their result untested.
const TGrupoFixo* GrupoFixo(const std::string& aId) {
    for (const TGrupoFixo& g : kGrupos)
        if (SameText(g.Id, aId)) return &g;
    return nullptr;
}

// The first line still belongs to the repeating group.
bool DoGrupo(const TGrupoFixo& aGrupo, const std::string& aId) {
    switch (aGrupo.Repete) {
    case rpNao:
        return false;
    case rpLetra:
        // The letter may stand anywhere in the id, so after group "B" both "B14" and "BA02" keep
        // the handler running. "B14" has a sub-record, while "BA02" has none and passes through
        // Desconhecida.
        return ContainsText(aId, aGrupo.Id);
    case rpLetraMaiuscula:
        // The id comes as the line writes it, so "C05" keeps the group going and "c05" ends the
        // repetition.
        return aId.find(aGrupo.Id) != std::string::npos;
    case rpIgual:
        // Only a new head line repeats the group: after "L01" a second "L01" starts another pass,
        // but an "L105" out of order goes back to the dispatch.
        return SameText(aId, aGrupo.Id);
    case rpZ:
        // "ZA" and "ZB" hold the letter too but have handlers of their own, which would never get
        // their lines if this group kept them.
        return ContainsText(aId, "Z") && !SameText(aId, "ZA") && !SameText(aId, "ZB");
    }
    return false;
}

// The fields of a line: the texts between its separators, a final "|" supplied.
std::vector<std::string> CamposDaLinha(const std::string& aLinha) {
    std::vector<std::string> campos;
    size_t de = 0;
    for (size_t ate; (ate = aLinha.find('|', de)) != std::string::npos; de = ate + 1)
        campos.push_back(aLinha.substr(de, ate - de));
    // Text after the last separator counts only when there is some, so "A|2.00" and "A|2.00|" both
    // give two fields, while "A||" gives "A" and an empty one.
    if (de < aLinha.size()) campos.push_back(aLinha.substr(de));
    return campos;
}

std::string Campo(const std::vector<std::string>& aCampos, int aPosicao) {
    // Positions count from 1 and the vector from 0, so position 2 reads index 1. Anything at or
    // below 1 gives the id, and a position past the end gives "", which lets a short line fill its
    // missing fields with empty values.
    const size_t i = aPosicao <= 1 ? 0 : static_cast<size_t>(aPosicao - 1);
    return i < aCampos.size() ? aCampos[i] : std::string();
}

// The dispatch of the first line's id.
enum TDespacho { dsPular, dsNota, dsItem, dsTotal, dsGrupo, dsDesconhecido };

// The order matters: "A", "H" and "W" also have rows in kGrupos, and testing those first would
// read their values without opening or saving the note or item. "NOTAFISCAL" and "M" have no row
// and are named here so that they are skipped without reaching DoOnUnknowGroup.
TDespacho Despacho(const std::string& aId) {
    if (SameText(aId, "NOTAFISCAL") || SameText(aId, "M")) return dsPular;
    if (SameText(aId, "A")) return dsNota;
    if (SameText(aId, "H")) return dsItem;
    if (SameText(aId, "W")) return dsTotal;
    return GrupoFixo(aId) ? dsGrupo : dsDesconhecido;
}

}  // namespace

// A document exists from the start so that a dictionary can be set and the document inspected
// before any conversion.
TzebNFeConvRecDataSet::TzebNFeConvRecDataSet(void* /*AOwner*/)
    : FDataSet(std::make_unique<TzebNFeDataSets>()) {}

TzebNFeConvRecDataSet::~TzebNFeConvRecDataSet() = default;

void TzebNFeConvRecDataSet::SetTXT(const std::string& value) {
    std::string texto = value;
    if (FileExists(FixPathDelimiters(value))) {
        TzebGovUtils utils;
        texto = utils.LoadFromFile(value);
    }
    TStringList linhas;
    linhas.SetText(texto);
    // Raised before any member changes, so lines still pending from an earlier text are kept.
    if (linhas.Text().empty())
        throw EzebNFeDataSetException("Conteúdo a ser convertido é inválido.", "");
    fNota = linhas.Items();
    // Reading restarts at the first line, even if the previous text was not fully consumed.
    fAtual = 0;
    // Keeps the value as given, so for a file TXT returns its name and not its content.
    fTXT = value;
}

void TzebNFeConvRecDataSet::SetXMLDicionario(const std::string& value) {
    // A missing file is ignored silently and the earlier path stays in use.
    if (!FileExists(FixPathDelimiters(value))) return;
    fXMLDicionario = value;
    // Nothing is held after a conversion has handed over or freed its document. The stored path is
    // then applied by NovoDocumento.
    if (!FDataSet) return;
    // The settings of a conversion's document, so that a dictionary of any layout loads.
    FDataSet->SetVersaoEsquema(fVersaoEsquema);
    FDataSet->SetUsarDatasetExportacao(fUsarDatasetExportacao);
    FDataSet->SetXMLDicionario(value);
}

std::string TzebNFeConvRecDataSet::GetTag(int aPosicao, const std::string& aLinha) const {
    return Campo(CamposDaLinha(aLinha), aPosicao);
}

std::string TzebNFeConvRecDataSet::GetTag(int aPosicao) const {
    if (!Pendente()) return {};
    // The id, asked for at every step, without splitting the whole line.
    if (aPosicao <= 1) return Linha().substr(0, Linha().find('|'));
    return GetTag(aPosicao, Linha());
}

std::string TzebNFeConvRecDataSet::IdAtual() const { return UpperCase(GetTag(1)); }

void TzebNFeConvRecDataSet::ApagarLinha() {
    // Lines are passed over, not erased, so fAtual is also the line number that Falhar reports.
    if (Pendente()) ++fAtual;
}

// The four hooks only forward to their events; an override that does not call the base version
// silences the event.
void TzebNFeConvRecDataSet::doBeforeIncluir(TzebNFeConvRecDataSet& Sender) {
    if (BeforeIncluir) BeforeIncluir(Sender);
}

void TzebNFeConvRecDataSet::doAfterIncluir(TzebNFeConvRecDataSet& Sender) {
    if (AfterIncluir) AfterIncluir(Sender);
}

void TzebNFeConvRecDataSet::doBeforeSalvar(TzebNFeConvRecDataSet& Sender) {
    if (BeforeSalvar) BeforeSalvar(Sender);
}

void TzebNFeConvRecDataSet::doAfterSalvar(TzebNFeConvRecDataSet& Sender) {
    if (AfterSalvar) AfterSalvar(Sender);
}

void TzebNFeConvRecDataSet::DoOnUnknowGroup(const std::string& /*aLinha*/) { ApagarLinha(); }

// An override may consume several lines. One line is dropped on its behalf only when the position
// has not moved.
void TzebNFeConvRecDataSet::Desconhecida() {
    const size_t antes = fAtual;
    DoOnUnknowGroup(Linha());
    if (fAtual == antes) ApagarLinha();  // an override that keeps the line must not stall
}

// Each conversion starts on a fresh document with an empty batch, and the settings are applied
// before any line is read because Gravar looks fields up in it. If reading raises, the document
// stays held, so the notes saved before the failure can still be reached through zebNFeDataset.
void TzebNFeConvRecDataSet::NovoDocumento() {
    FDataSet = std::make_unique<TzebNFeDataSets>();
    FDataSet->SetVersaoEsquema(fVersaoEsquema);
    FDataSet->SetUsarDatasetExportacao(fUsarDatasetExportacao);
    FDataSet->SetXMLDicionario(fXMLDicionario);
    FDataSet->LoteNFe().Clear();
    PopulaDataSet();
    // Only a record "A" opens a note: a text without one (a file name that names no file,
    // read as the text) holds none, and is not saved as a note of empty fields.
    if (FDataSet->State() != dsInsert) throw EzebNFeConvTX2("O texto não tem nenhuma nota: falta o registro A.", "");
    // Saves the last note, which no further record "A" closes; the save events are not fired for
    // it.
    FDataSet->Salvar();
}

std::string TzebNFeConvRecDataSet::ConverterXML() {
    if (!Pendente()) return {};
    NovoDocumento();
    // The text is copied out first because reset destroys the document that owns it.
    const std::string lote = FDataSet->LoteNFe().Text();
    FDataSet.reset();
    return lote;
}

void TzebNFeConvRecDataSet::Converter(std::unique_ptr<TzebNFeDataSets>& DS) {
    if (!Pendente()) return;
    NovoDocumento();
    // Reached only on success: a conversion that raises leaves DS as it was. Any document DS held
    // before is freed by the move.
    DS = std::move(FDataSet);
}

void TzebNFeConvRecDataSet::PopulaDataSet() {
    // A failure leaves no line pending: the text is consumed by its conversion.
    struct TFim {
        TzebNFeConvRecDataSet& Leitor;
        // Runs during unwinding as well, after Falhar has already put the current line's number
        // and text into its message.
        ~TFim() { Leitor.fAtual = Leitor.fNota.size(); }
    } fim{*this};
    bool primeiroItem = true;
    TzebNFeDataSets& ds = *FDataSet;
    while (Pendente()) {
        // A blank line has an empty id, matches no handler and is dropped as unknown.
        const std::string id = IdAtual();
        switch (Despacho(id)) {
        case dsPular:
            ApagarLinha();
            break;
        case dsNota:
            // The first record "A" finds no open note, so nothing is saved and no save event
            // fires.
            if (ds.State() == dsInsert) {
                doBeforeSalvar(*this);
                ds.Salvar();
                doAfterSalvar(*this);
            }
            doBeforeIncluir(*this);
            ds.Incluir();
            doAfterIncluir(*this);
            // The note has to be open before its group is read, since Gravar writes into the
            // current records.
            LerGrupo(*GrupoFixo("A"));
            break;
        case dsItem:
            if (!primeiroItem) ds.SalvarItem();
            primeiroItem = false;
            ds.IncluirItem();
            LerGrupo(*GrupoFixo("H"));
            break;
        case dsTotal:
            // The last item has no "H" after it, so it is saved before the totals are read.
            ds.SalvarItem();
            LerGrupo(*GrupoFixo("W"));
            break;
        case dsGrupo:
            LerGrupo(*GrupoFixo(id));
            break;
        case dsDesconhecido:
            Desconhecida();
            break;
        }
    }
}

// Each pass tries the sub-records in table order. With lines "B", "B14", "B13", the first pass
// reads "B", finds no "B13" and reads "B14"; the "B13" left over still holds the letter, so a
// second pass reads it.
void TzebNFeConvRecDataSet::LerGrupo(const TGrupoFixo& aGrupo) {
    for (;;) {
        // Remembers where the pass began: a pass that reads nothing would otherwise repeat for
        // ever on the same line.
        const size_t antes = fAtual;
        // Only the first sub-record can skip the id test, as it is the one that takes the
        // dispatched line.
        for (size_t i = 0; i < aGrupo.Sub.size(); ++i)
            LerSubRegistro(aGrupo.Sub[i], i == 0 && aGrupo.SemTesteDeId);
        if (!Pendente() || !DoGrupo(aGrupo, GetTag(1))) break;
        // A line of the group that none of its sub-records reads.
        if (fAtual == antes) Desconhecida();
    }
    if (aGrupo.Depois) aGrupo.Depois(*FDataSet);
}

void TzebNFeConvRecDataSet::LerSubRegistro(const TSubFixo& aSub, bool aSemTesteDeId) {
    // When the line belongs to another sub-record the loop body never runs, which is how absent
    // optional records are passed over.
    while (Pendente() && (aSemTesteDeId || SameText(GetTag(1), aSub.Id))) {
        TzebNFeDataSets& ds = *FDataSet;
        switch (aSub.Abre) {
        case abNada:
            break;
        case abParteDoRegistro:
            // The id selects the action, so Grupo is not needed here: "X26" includes a VOL record,
            // while "B13" first saves an NREF record left open.
            AcaoDeParte(ds, aSub.Id);
            break;
        case abNovoRegistro:
            ds.FindDataSet(aSub.Grupo).Append();
            break;
        case abIncluirParte:
            ds.IncluirPart(aSub.Grupo);
            break;
        case abCobranca:
            ds.IncluirCobranca();
            break;
        }
        // The record must be open before its values are written and closed only after them, and
        // the line must stay current until then because Gravar splits it.
        Gravar(aSub);
        if (aSub.Fecha == feSalvarParte) ds.SalvarPart(aSub.Grupo);
        if (aSub.Fecha == feCobranca) ds.SalvarCobranca();
        ApagarLinha();
        // The parent line has been dropped by now, so the nested sub-records look at the line
        // after it. For "I18", "I25", "I25", "I18" the two "I25" lines are read here and the loop
        // then takes the second "I18".
        for (const TSubFixo& seguinte : aSub.Seguintes) LerSubRegistro(seguinte, false);
        if (!aSub.Repete) break;
        // The untested id covers one line only; from the second on, the id has to match or the
        // loop would swallow lines of other records.
        aSemTesteDeId = false;
    }
}

void TzebNFeConvRecDataSet::Gravar(const TSubFixo& aSub) {
    const std::vector<std::string> campos = CamposDaLinha(Linha());
    // Every position of the table is written, also when the line is shorter; those fields get an
    // empty value.
    for (const TPosicaoFixa& p : aSub.Campos) {
        // Under pl_008a position 9 of record "B" goes to dhEmi_B09, in other layouts to dEmi_B09.
        const char* nome = p.CampoPl008a && fVersaoEsquema == pl_008a ? p.CampoPl008a : p.Campo;
        // Looked up outside the try, so a missing field leaves as the document's own exception: no
        // line message is built and the note is not cancelled here.
        TzebNFeXMLField& field = FDataSet->Campo(nome);  // a field the dictionary lacks raises
        const std::string valor = Campo(campos, p.Posicao);
        // The length is checked first, and a value that is too long is never handed to the field.
        std::string causa = ExcessoDoValor(field, valor);
        if (causa.empty()) {
            try {
                field.SetAsString(valor);
            } catch (const Exception& e) {
                causa = e.Message();
            }
        }
        // A value that is too long and one the field refuses end alike here. The first bad value
        // stops the conversion, so the remaining positions and lines are not read.
        if (!causa.empty()) Falhar(Contexto(UpperCase(Campo(campos, 1)), p.Posicao, field.FieldName(), causa));
    }
}

void TzebNFeConvRecDataSet::Falhar(const std::string& aCausa) {
    // fAtual still points at the failing line here; once the exception leaves PopulaDataSet it is
    // past the end.
    const std::string mensagem = FalhaDaLinha(static_cast<int>(fAtual), Linha(), aCausa);
    // Nothing of the note with the bad value reaches the batch.
    if (FDataSet->State() == dsInsert) FDataSet->Cancelar();
    throw EzebNFeConvTX2(mensagem, "");
}

}  // namespace zeb
