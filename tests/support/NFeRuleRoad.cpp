/*
 * Judges rejection rules on notes built from steps: a base note for the schema version plus the
 * changes of a case. VerificarCasos saves the note with the rules on and compares a failure with
 * the text of its catalogue entry. Julgar saves without turning them on and then executes one rule
 * by itself, for cases that an earlier rule would stop. Both hold a TRodadaDeRegras, which changes
 * the time zone, clock and rule hook for the whole process, so cases have to run one after
 * another.
 */
#include "NFeRuleRoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "datasets/zebNFeDataSets.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebFormat.h"
#include "rules/zebControllerRulesNFeDetail.h"
#include "rules/zebNFeRuleFactory.h"
#include "support/NFeLayoutDictionary.h"
#include "zebTestSupport.h"

namespace zeb::test {

const std::set<std::string>& FamiliasPendentes() {
    // Each family struck itself off when its checks landed; none is left.
    static const std::set<std::string> pendentes = {};
    return pendentes;
}

// The rule hook calls this during a run. An unknown class marks the test failed without stopping
// it, and the "" returned matches no pending family, so the rule still runs.
std::string FamiliaDaClasse(const std::string& aClasse) {
    for (const TzebClasseDeRegra& c : ClassesDeRegras())
        if (c.Nome == aClasse) return FamiliaDeRegrasToStr(c.Familia);
    ADD_FAILURE() << "no rule class " << aClasse;
    return "";
}

// ---- the catalogue ----

std::string NomeDaVersaoManual(TVersaoManual aVersao) {
    // Indexed by the enum's value, so the order has to be that of TVersaoManual. JulgarSozinha
    // holds the same list for the way back; change both together.
    static const char* const kNomes[] = {"vm202a", "vm30", "vm40", "vm50", "vm50a", "vm60"};
    return kNomes[aVersao];
}

bool TLinhaCatalogo::ValeEm(TVersaoEsquema aVersao) const {
    if (Versoes.empty()) return true;
    for (const std::string& v : Versoes)
        if (v == VersaoEsquemaToStr(aVersao)) return true;
    return false;
}

namespace {

std::vector<std::string> Separar(const std::string& aTexto, char aSeparador) {
    std::vector<std::string> partes;
    std::string parte;
    std::istringstream in(aTexto);
    while (std::getline(in, parte, aSeparador)) partes.push_back(parte);
    // getline gives no last part when the text ends in the separator. A catalogue row with an
    // empty ninth column ends in a tab and would otherwise count eight columns and be rejected.
    if (!aTexto.empty() && aTexto.back() == aSeparador) partes.push_back("");
    return partes;
}

std::vector<TLinhaCatalogo> LerCatalogo() {
    std::vector<TLinhaCatalogo> linhas;
    std::istringstream in(ReadFile(SourceDir() + "tests/rules/data/catalogo.tsv"));
    std::string texto;
    while (std::getline(in, texto)) {
        if (texto.empty() || texto[0] == '#') continue;
        const std::vector<std::string> c = Separar(texto, '\t');
        if (c.size() != 9) throw std::runtime_error("catalogue row of " + std::to_string(c.size()) + " columns: " + texto);
        TLinhaCatalogo l{c[0], std::stoi(c[1]), c[2], c[3], c[4], c[5], c[6], c[7], {}};
        if (!c[8].empty()) l.Versoes = Separar(c[8], ',');
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace

const std::vector<TLinhaCatalogo>& Catalogo() {
    // Read once, on first use; later calls return the same rows.
    static const std::vector<TLinhaCatalogo> linhas = LerCatalogo();
    return linhas;
}

std::vector<TLinhaCatalogo> ListaDoCatalogo(TVersaoEsquema aVersao) {
    const std::string lista = NomeDaVersaoManual(GetVersaoManualDoEsquema(aVersao, ""));
    std::vector<TLinhaCatalogo> linhas;
    // Rows keep their order in the file and Posicao is not used to sort, so the file itself has to
    // hold them in run order.
    for (const TLinhaCatalogo& l : Catalogo())
        if (l.Lista == lista && l.ValeEm(aVersao)) linhas.push_back(l);
    return linhas;
}

TLinhaCatalogo LinhaDoCatalogo(TVersaoEsquema aVersao, const std::string& aId) {
    // Returns a copy because the list searched is a temporary. Without a match the test is marked
    // failed but goes on with an empty entry.
    for (const TLinhaCatalogo& l : ListaDoCatalogo(aVersao))
        if (l.Id == aId) return l;
    ADD_FAILURE() << "no entry " << aId << " in the list of " << VersaoEsquemaToStr(aVersao);
    return {};
}

std::string TextoDaFalha(const TLinhaCatalogo& aLinha) {
    return Format("[%s]: %s - %s.\r\nVerifique o Campo: %s",
                  {aLinha.Id, aLinha.Codigo, aLinha.Mensagem, aLinha.Campo});
}

// ---- the base notes ----

std::string DicionarioDaVersao(TVersaoEsquema aVersao) {
    // Rests on the order of the enum's values, as do the other comparisons with pl_008a below.
    return DicionarioDoLayout(aVersao >= pl_008a ? "3.10" : "2.00");
}

TPassos ItemBase(const std::string& aNumero) {
    // The "+" step comes first because the fields after it go to the record it opens. The amounts
    // agree: 1.0000 at 100.00 gives 100.00, and 18 % of that gives 18.00.
    return {{"+", "ITEM"},               {"nItem_H02", aNumero},    {"cProd_I02", "P" + aNumero},
            {"xProd_I04", "PRODUTO " + aNumero}, {"NCM_I05", "61091000"}, {"CFOP_I08", "5102"},
            {"uCom_I09", "UN"},          {"qCom_I10", "1.0000"},    {"vUnCom_I10a", "100.00"},
            {"vProd_I11", "100.00"},     {"uTrib_I13", "UN"},       {"qTrib_I14", "1.0000"},
            {"vUnTrib_I14a", "100.00"},  {"indTot_I17b", "1"},
            {"orig_N11", "0"},           {"CST_N12", "00"},         {"modBC_N13", "3"},
            {"vBC_N15", "100.00"},       {"pICMS_N16", "18.00"},    {"vICMS_N17", "18.00"},
            {"CST_Q06", "01"},           {"vBC_Q07", "100.00"},     {"pPIS_Q08", "1.65"},
            {"vPIS_Q09", "1.65"},        {"CST_S06", "01"},         {"vBC_S07", "100.00"},
            {"pCOFINS_S08", "7.60"},     {"vCOFINS_S11", "7.60"}};
}

namespace {

// Issuer, recipient and the one item common to both layouts: an internal sale in São
// Paulo to a contributor company, ICMS 18 % with PIS and COFINS.
TPassos Comum(bool aComItem) {
    // The totals are those of one base item whether or not it is included, so a case that brings
    // its own items has to set them when the sums differ.
    return TPassos{{"cUF_B02", "35"},           {"cNF_B03", "10203040"},   {"natOp_B04", "VENDA"},
            {"indPag_B05", "0"},         {"mod_B06", "55"},         {"serie_B07", "1"},
            {"nNF_B08", "1001"},         {"tpNF_B11", "1"},         {"cMunFG_B12", "3550308"},
            {"tpImp_B21", "1"},          {"tpEmis_B22", "1"},       {"tpAmb_B24", "2"},
            {"finNFe_B25", "1"},         {"procEmi_B26", "0"},      {"verProc_B27", "zeb 1.0"},
            {"CNPJ_C02", "12345678000195"}, {"xNome_C03", "EMPRESA TESTE LTDA"},
            {"xLgr_C06", "RUA UM"},      {"nro_C07", "100"},        {"xBairro_C09", "CENTRO"},
            {"cMun_C10", "3550308"},     {"xMun_C11", "SAO PAULO"}, {"UF_C12", "SP"},
            {"CEP_C13", "01001000"},     {"IE_C17", "111222333444"}, {"CRT_C21", "3"},
            {"CNPJ_E02", "11222333000181"}, {"xNome_E04", "CLIENTE LTDA"},
            {"xLgr_E06", "RUA DOIS"},    {"nro_E07", "200"},        {"xBairro_E09", "CENTRO"},
            {"cMun_E10", "3550308"},     {"xMun_E11", "SAO PAULO"}, {"UF_E12", "SP"},
            {"CEP_E13", "01002000"},     {"cPais_E14", "1058"},     {"xPais_E15", "BRASIL"},
            {"IE_E17", "555666777888"},
    } + (aComItem ? ItemBase("1") : TPassos{}) + TPassos{
            {"vBC_W03", "100.00"},       {"vICMS_W04", "18.00"},    {"vBCST_W05", "0.00"},
            {"vST_W06", "0.00"},         {"vProd_W07", "100.00"},   {"vFrete_W08", "0.00"},
            {"vSeg_W09", "0.00"},        {"vDesc_W10", "0.00"},     {"vII_W11", "0.00"},
            {"vIPI_W12", "0.00"},        {"vPIS_W13", "1.65"},      {"vCOFINS_W14", "7.60"},
            {"vOutro_W15", "0.00"},      {"vNF_W16", "100.00"},     {"modFrete_X02", "9"}};
}

}  // namespace

TPassos NotaBase(TVersaoEsquema aVersao, bool aComItem) {
    if (aVersao >= pl_008a)
        return TPassos{{"versao_A02", "3.10"},       {"dhEmi_B09", "2016-08-10T10:00:00-03:00"},
                       {"idDest_B11a", "1"},         {"indFinal_B25a", "0"},
                       {"indPres_B25b", "1"},        {"indIEDest_E16a", "1"},
                       {"vICMSDeson_W04a", "0.00"}} +
               Comum(aComItem);
    return TPassos{{"versao_A02", "2.00"}, {"dEmi_B09", "2013-03-11"}} + Comum(aComItem);
}

TDateTime EmissaoDaNotaBase(TVersaoEsquema aVersao) {
    // Has to agree with the issue date in NotaBase, since the default clock is derived from it.
    // The 2.00 note carries no time, so 10:00 is chosen here.
    return aVersao >= pl_008a ? EncodeDateTime(2016, 8, 10, 10, 0, 0, 0)
                              : EncodeDateTime(2013, 3, 11, 10, 0, 0, 0);
}

// ---- the runner ----

TFusoDoProcesso::TFusoDoProcesso(const char* aFuso) {
    // The value is copied because setenv may change the storage getenv points to. fTinha tells an
    // unset TZ from an empty one.
    if (const char* tz = std::getenv("TZ")) {
        fTinha = true;
        fAnterior = tz;
    }
    setenv("TZ", aFuso, 1);
    tzset();
}

TFusoDoProcesso::~TFusoDoProcesso() {
    if (fTinha)
        setenv("TZ", fAnterior.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// fFuso sets the zone before this body runs and restores it after the destructor's body. The hook
// captures this, so the object has to outlive the hook.
TRodadaDeRegras::TRodadaDeRegras(TDateTime aRelogio, const char* aFuso) : fFuso(aFuso) {
    SetClock([aRelogio] { return aRelogio; });
    detail::SetExigirDeclaracoes(true);
    detail::SetGanchoDeRegras([this](const TzebRule& regra) {
        if (FamiliasPendentes().count(FamiliaDaClasse(regra.ClassName()))) {
            Deixadas.push_back(regra.Name());
            return false;
        }
        Rodadas.push_back(regra.Name());
        return true;
    });
}

TRodadaDeRegras::~TRodadaDeRegras() {
    // Clears the hook, flag and clock instead of restoring earlier ones, so rounds cannot be
    // nested: the end of an inner one would strip the outer.
    detail::SetGanchoDeRegras(nullptr);
    detail::SetExigirDeclaracoes(false);
    SetClock(nullptr);
}

namespace {

TDateTime RelogioDoCaso(const TCasoDeRegra& c) {
    // TDateTime counts days, so 1/1440 is one minute and 10:00 becomes 10:01. A zero Relogio
    // stands for "not given".
    return c.Relogio != TDateTime() ? c.Relogio : EmissaoDaNotaBase(c.Versao) + 1.0 / (24 * 60);
}

std::string Julgar(std::unique_ptr<TzebNFeRule> aRegra, const TCasoDeRegra& c) {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(c.Versao);
    ds.SetXMLDicionario(DicionarioDaVersao(c.Versao));
    // The changes follow the base steps because a later assignment of a field wins.
    Preencher(ds, NotaBase(c.Versao, !c.SemItens) + c.Mudancas);
    ds.Salvar();
    // A field name found in several groups is changed in each of them; a name found in none
    // changes nothing.
    for (const auto& [campo, valor] : c.DepoisDeSalvar)
        for (const auto& grupo : ds.ActiveDSVersao()->GetListDataSets())
            if (TField* f = grupo->FindField(campo)) {
                grupo->Edit();
                f->SetAsString(valor);
            }
    // Starts after the save, so the fixed clock and zone hold for the rule's execution and not for
    // the save.
    TRodadaDeRegras rodada(RelogioDoCaso(c), c.Fuso);
    aRegra->SetDataSet(ds.ActiveDSVersao());
    try {
        aRegra->execute();
        return "";
    } catch (const EzebNFeRuleException& e) {
        return e.Message();
    }
}

}  // namespace

std::string JulgarSozinha(const TCasoDeRegra& c) {
    const TLinhaCatalogo l = LinhaDoCatalogo(c.Versao, c.Regra);
    const std::vector<std::string> versoes = {"vm202a", "vm30", "vm40", "vm50", "vm50a", "vm60"};
    // The manual version comes from the catalogue row, whereas JulgarClasse derives it from the
    // schema version. The index is the enum value, so "vm50a" gives 4; a name not in the list
    // leaves vm50.
    TVersaoManual versao = vm50;
    for (size_t i = 0; i < versoes.size(); ++i)
        if (versoes[i] == l.VersaoManual) versao = static_cast<TVersaoManual>(i);
    return Julgar(CriarRegraNFe(l.Classe, l.Id, l.Campo, l.Codigo, l.Mensagem, versao), c);
}

std::string JulgarClasse(const std::string& aClasse, const TCasoDeRegra& c) {
    return Julgar(CriarRegraNFe(aClasse, c.Regra, "", "", "",
                                GetVersaoManualDoEsquema(c.Versao, "")),
                  c);
}

void VerificarCasos(std::span<const TCasoDeRegra> aCasos) {
    for (const TCasoDeRegra& c : aCasos) {
        SCOPED_TRACE(VersaoEsquemaToStr(c.Versao) + " " + c.Regra + " -> " +
                     (c.Falha.empty() ? "passes" : c.Falha));
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(c.Versao);
        ds.SetXMLDicionario(DicionarioDaVersao(c.Versao));
        Preencher(ds, NotaBase(c.Versao, !c.SemItens) + c.Mudancas);
        ds.SetValidaRegrasNegocio(true);
        // Has to exist before Salvar, because the rules run inside it. A new round per case also
        // starts with an empty Rodadas.
        TRodadaDeRegras rodada(RelogioDoCaso(c), c.Fuso);
        try {
            ds.Salvar();
            EXPECT_EQ(c.Falha, "") << "the note passed";
            // A note also passes when the rule is never reached, so the rule has to appear among
            // those that ran.
            bool rodou = false;
            for (const std::string& id : rodada.Rodadas) rodou = rodou || id == c.Regra;
            EXPECT_TRUE(rodou) << c.Regra << " did not run";
        } catch (const EzebNFeRuleException& e) {
            // The failure expected is that of Falha, which may be another rule than Regra. When a
            // pass was expected, "(passes)" does not match and the report shows the actual
            // message.
            EXPECT_EQ(e.Message(), c.Falha.empty() ? std::string("(passes)")
                                                   : TextoDaFalha(LinhaDoCatalogo(c.Versao, c.Falha)));
        } catch (const Exception& e) {
            ADD_FAILURE() << e.ClassName() << ": " << e.Message();
        }
    }
}

void VerificarRegras(std::span<const TRegraDeTeste> aRegras) {
    std::vector<TCasoDeRegra> lista;
    for (const TRegraDeTeste& r : aRegras)
        for (TVersaoEsquema v : r.Versoes) {
            // A rule under two versions gives four cases, or two when Falha is empty and there is
            // no failing note to try.
            if (!r.Falha.empty()) lista.push_back({v, r.Id, r.Falha, r.Id});
            lista.push_back({v, r.Id, r.Passa, ""});
        }
    VerificarCasos(lista);
}

void VerificarClassesSemLista(std::span<const TCasoDeClasse> aCasos) {
    for (const TCasoDeClasse& c : aCasos)
        EXPECT_EQ(JulgarClasse(c.Classe, {pl_008i2, "X", c.Mudancas, ""}),
                  c.Falha ? "[X]:  - .\r\nVerifique o Campo: " : "")
            << c.Classe;
}

namespace casos {

TPassos Exterior() {
    // The empty values clear what the base note set, so these steps have to come after it.
    return {{"UF_E12", "EX"},       {"CNPJ_E02", ""},         {"cMun_E10", "9999999"},
            {"xMun_E11", "EXTERIOR"}, {"cPais_E14", "1249"}, {"xPais_E15", "ESTADOS UNIDOS"},
            {"IE_E17", ""}};
}

TPassos Exportacao310() {
    return Exterior() + TPassos{{"idDest_B11a", "3"}, {"indIEDest_E16a", "9"},
                                {"idEstrangeiro_E03a", "X123"}, {"UFSaidaPais_ZA02", "SP"},
                                {"xLocExporta_ZA03", "SANTOS"}};
}

TPassos ItemExportado(TVersaoEsquema aVersao) {
    // Without a "+" step these change the base item instead of adding one. The item's vICMS is
    // emptied, and the total goes from 18.00 to 0.00 to match.
    const TPassos item = {{"CFOP_I08", "7102"}, {"CST_N12", "41"}, {"vICMS_N17", ""}, {"vICMS_W04", "0.00"}};
    if (aVersao >= pl_008a) return Exportacao310() + item;
    return Exterior() + item + TPassos{{"UFEmbarq_ZA02", "SP"}, {"xLocEmbarq_ZA03", "SANTOS"}};
}

TPassos Servico() {
    // 5 % of 100.00 gives the ISSQN of 5.00. vNF becomes 200.00, the base note's vProd of 100.00
    // plus the vServ of 100.00.
    return {{"vBC_U02", "100.00"},     {"vAliq_U03", "5.00"},    {"vISSQN_U04", "5.00"},
            {"cMunFG_U05", "3550308"}, {"cListServ_U06", "01.01"}, {"IM_C19", "12345"},
            {"vServ_W18", "100.00"},   {"vBC_W19", "100.00"},    {"vISS_W20", "5.00"},
            {"vPIS_W21", "1.65"},      {"vCOFINS_W22", "7.60"},  {"vNF_W16", "200.00"}};
}

TPassos OutraUF(TVersaoEsquema aVersao) {
    TPassos p = {{"UF_E12", "RJ"}, {"cMun_E10", "3304557"}, {"xMun_E11", "RIO DE JANEIRO"}};
    // The 2.00 base note has no idDest_B11a, so the step is added only from pl_008a on.
    if (aVersao >= pl_008a) p.push_back({"idDest_B11a", "2"});
    return p;
}

}  // namespace casos

}  // namespace zeb::test
