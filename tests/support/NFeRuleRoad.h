#pragma once
// The road of the rejection-rule tests: a valid base note per rejection list, the
// catalogue of the lists' registrations (tests/rules/data/catalogo.tsv), and a runner
// that saves notes through the datasets component with the rules on and judges the
// rule that failed against its registration.
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "platform/runtime/zebDateUtils.h"
#include "support/NFeLayout400Notes.h"

namespace zeb {
class TzebRule;
}

namespace zeb::test {

// The families whose checks are still stubs; their registrations are left out of a run.
const std::set<std::string>& FamiliasPendentes();
// The family of a rule class ("chave", "partes", ...).
std::string FamiliaDaClasse(const std::string& aClasse);

// "vm202a", "vm30", "vm40", "vm50", "vm50a", "vm60".
std::string NomeDaVersaoManual(TVersaoManual aVersao);

// One entry of a list, as the catalogue holds it.
struct TLinhaCatalogo {
    std::string Lista;  // "vm40", "vm50", "vm50a"
    int Posicao = 0;
    std::string Id, Classe, Campo, Codigo, Mensagem, VersaoManual;
    std::vector<std::string> Versoes;  // schema versions of a conditional entry; empty: all

    bool ValeEm(TVersaoEsquema aVersao) const;
};
const std::vector<TLinhaCatalogo>& Catalogo();
// The entries of the list that the schema version runs, in run order.
std::vector<TLinhaCatalogo> ListaDoCatalogo(TVersaoEsquema aVersao);
// The entry of the id in the list of the schema version; fails the test when absent.
TLinhaCatalogo LinhaDoCatalogo(TVersaoEsquema aVersao, const std::string& aId);
// "[id]: code - message.\r\nVerifique o Campo: field".
std::string TextoDaFalha(const TLinhaCatalogo& aLinha);

// The dictionary of the schema version's layout ("2.00" up to pl_006v, "3.10" after).
std::string DicionarioDaVersao(TVersaoEsquema aVersao);
// The valid base note of the schema version's list, and its issue time.
TPassos NotaBase(TVersaoEsquema aVersao, bool aComItem = true);
TDateTime EmissaoDaNotaBase(TVersaoEsquema aVersao);
// The steps of an item like the base note's one (opening it): 100.00, ICMS 18 %, PIS and
// COFINS; the totals are the caller's.
TPassos ItemBase(const std::string& aNumero);

// While alive: the process's time zone is the POSIX zone given ("<-03>3": three hours
// behind UTC, as the base notes' offset "-03:00"); the previous zone comes back after.
class TFusoDoProcesso {
public:
    explicit TFusoDoProcesso(const char* aFuso);
    ~TFusoDoProcesso();
    TFusoDoProcesso(const TFusoDoProcesso&) = delete;
    TFusoDoProcesso& operator=(const TFusoDoProcesso&) = delete;

private:
    bool fTinha = false;
    std::string fAnterior;
};

// While alive: the process's zone is that of the base notes ("-03:00"), the seam records the registrations that run and leaves out those of
// pending families; rules raise when they read a name they do not declare; the clock
// stands at the given moment.
class TRodadaDeRegras {
public:
    explicit TRodadaDeRegras(TDateTime aRelogio, const char* aFuso = "<-03>3");
    ~TRodadaDeRegras();
    TRodadaDeRegras(const TRodadaDeRegras&) = delete;
    TRodadaDeRegras& operator=(const TRodadaDeRegras&) = delete;

    std::vector<std::string> Rodadas;  // ids, in run order
    std::vector<std::string> Deixadas;  // ids of pending families, left out

private:
    TFusoDoProcesso fFuso;
};

// A case of a rule: the base note of the schema version with the changes, saved at the
// clock (0: one minute after the base note's issue) in the process's zone; passes, or
// fails with Falha's id.
struct TCasoDeRegra {
    TVersaoEsquema Versao;
    std::string Regra;
    TPassos Mudancas;
    std::string Falha;  // "" = the note passes (and the rule is seen to run)
    TDateTime Relogio{};
    // Fields changed once the note is saved, left in the edit buffer (so neither the
    // key steps nor the dictionary's allowed values touch them); JulgarSozinha only.
    TPassos DepoisDeSalvar{};
    const char* Fuso = "<-03>3";
    bool SemItens = false;  // the base note without its item
};
void VerificarCasos(std::span<const TCasoDeRegra> aCasos);

// A rule's changes to the base note: one that breaks it (none for a rule that never
// fails) and one that keeps it, under each schema version given.
struct TRegraDeTeste {
    const char* Id;
    std::vector<TVersaoEsquema> Versoes;
    TPassos Falha, Passa;
};
// The failing and the passing case of each rule, through VerificarCasos.
void VerificarRegras(std::span<const TRegraDeTeste> aRegras);

// A class that no list registers, judged on the vm50a base note with the changes under
// the id "X" and an empty registration: fails ("[X]:  - .") or passes.
struct TCasoDeClasse {
    const char* Classe;
    TPassos Mudancas;
    bool Falha;
};
void VerificarClassesSemLista(std::span<const TCasoDeClasse> aCasos);

// Recipients and items the families' cases share.
namespace casos {
// A recipient abroad as the maker rules leave it (no CNPJ, no IE), in either layout.
TPassos Exterior();
// Layout 3.10: a foreign operation to that recipient, with the place of departure.
TPassos Exportacao310();
// An export item (CFOP 7102, ICMS not levied), with the departure of its layout.
TPassos ItemExportado(TVersaoEsquema aVersao);
// The base item as a service with ISSQN, the issuer's municipal registration and the
// totals it gives.
TPassos Servico();
// A recipient in Rio de Janeiro; under layout 3.10 the operation is interstate.
TPassos OutraUF(TVersaoEsquema aVersao);
}  // namespace casos
// The case's note saved without rules, then judged by the registration of the case's
// rule alone (in the list of its schema version): "" when it passes, else the rule's
// failure text. For the cases an earlier rule of the list would stop first.
std::string JulgarSozinha(const TCasoDeRegra& aCaso);
// The same for a class that no list registers, created with an empty registration.
std::string JulgarClasse(const std::string& aClasse, const TCasoDeRegra& aCaso);

}  // namespace zeb::test
