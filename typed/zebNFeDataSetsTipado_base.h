#pragma once
// The machinery of the typed document model: the unit's globals, the text forms of the
// value kinds and the generated properties and collections that every group class uses.
//
// A property is one row of its class's table: (type, name, kind, field, setter). The
// setter stores the value, renders it by its kind and writes the text into the field of
// that name in the current record of the current document. The getter returns the value.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebDecimal.h"

namespace zeb {

class TzebNFeDataSets;

// --- Unit globals (process-wide; the model is used from one thread at a time) ---------

extern TzebNFeDataSets* vNFeDataSets;  // the current document; not owned
extern TVersaoEsquema vVersaoEsquema;
extern std::string vXmlDicionario;
extern std::string vFusoHorario;
extern std::string vDiretorioLogErro;

// --- Text forms -----------------------------------------------------------------------

// The value with at least aMin and at most aMax decimals, "." as separator, fixed form.
// A double is taken at 15 significant digits; more decimals than aMax are rounded half
// away from zero.
std::string FormataDecimal(int aMin, int aMax, double aValor);
std::string FormataDecimal(int aMin, int aMax, const TDecimal& aValor);
// Characters after the first ".", 0 without one.
int ContaDecimais(const std::string& aTexto);

// One entry of a code table: enumeration ordinal and the code written.
struct TCodigo {
    int Valor;
    const char* Codigo;
};
// The code of the last entry whose value equals aValor; "" when none does.
std::string DecodificaValor(int aValor, std::span<const TCodigo> aTabela);

// "-HH:MM" or "+HH:MM" (digits only; no range check).
bool ValidaFusoHorario(const std::string& aTexto);
// vFusoHorario when valid; else EzebNFeEventosFusoHorarioInvalidException.
std::string GetFusoHorario();

std::string FormataData(TDateTime aValor);      // YYYY-MM-DD
std::string FormataDataHora(TDateTime aValor);  // YYYY-MM-DDTHH:MM:SS + time zone

namespace tipado {

// The current document; EzebNFeDataSetException when there is none.
TzebNFeDataSets& Documento();
// Writes the text into the field of the current document.
void EscreveCampo(const char* aCampo, const std::string& aTexto);
// Opens a record of the group in the current document.
void AbreParte(const char* aGrupo);

// A compile-time name, usable as a template argument.
template <std::size_t N>
struct TNome {
    char s[N];
    constexpr TNome(const char (&a)[N]) {  // NOLINT: built from the literal
        for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
    }
};

// --- Kinds: how a value becomes its field's text ---------------------------------------
// Each kind has Formata(value) and Escreve(value, field); Guarda(value) is what is stored.

template <class K>
struct TKind {
    template <class T>
    static const T& Guarda(const T& v) { return v; }
    template <class T>
    static void Escreve(const T& v, const char* aCampo) { EscreveCampo(aCampo, K::Formata(v)); }
    static void CamposExtras(std::vector<std::string>&) {}
};

struct Texto : TKind<Texto> {
    static std::string Formata(const std::string& v) { return v; }
};

struct Inteiro : TKind<Inteiro> {
    static std::string Formata(int v) { return std::to_string(v); }
};

// An integer written with at least N digits (zeros in front).
template <int N>
struct InteiroDigitos : TKind<InteiroDigitos<N>> {
    static std::string Formata(int v) {
        std::string s = std::to_string(v < 0 ? -static_cast<long long>(v) : v);
        if (static_cast<int>(s.size()) < N) s.insert(0, N - s.size(), '0');
        return v < 0 ? "-" + s : s;
    }
};

// Decimal m..n over Currency (TDecimal of four decimals) or double properties.
template <int M, int N>
struct Decimal : TKind<Decimal<M, N>> {
    static TDecimal Guarda(const TDecimal& v) { return v.Round(4); }
    static double Guarda(double v) { return v; }
    static std::string Formata(const TDecimal& v) { return FormataDecimal(M, N, v); }
    static std::string Formata(double v) { return FormataDecimal(M, N, v); }
};

using Decimal2_2 = Decimal<2, 2>;
using Decimal2_4 = Decimal<2, 4>;
using Decimal0_4 = Decimal<0, 4>;
using Decimal3_3 = Decimal<3, 3>;
using Decimal4_4 = Decimal<4, 4>;
using Decimal0_10 = Decimal<0, 10>;
using Decimal10_10 = Decimal<10, 10>;

struct Data : TKind<Data> {
    static std::string Formata(TDateTime v) { return FormataData(v); }
};

struct DataHora : TKind<DataHora> {
    static std::string Formata(TDateTime v) { return FormataDataHora(v); }
};

// A code table: an array of TCodigo.
template <const auto& Tabela>
struct Codigo : TKind<Codigo<Tabela>> {
    template <class E>
    static std::string Formata(E v) { return DecodificaValor(static_cast<int>(v), Tabela); }
};

// CNPJ or CPF: 11 characters go to the CPF field, anything else to the CNPJ field (the
// table's field); the other field is not touched.
bool EhCPF(const std::string& aValor);
template <TNome Cpf>
struct CnpjCpf : TKind<CnpjCpf<Cpf>> {
    static std::string Formata(const std::string& v) { return v; }
    static void Escreve(const std::string& v, const char* aCnpj) {
        EscreveCampo(EhCPF(v) ? Cpf.s : aCnpj, v);
    }
    static void CamposExtras(std::vector<std::string>& aCampos) { aCampos.push_back(Cpf.s); }
};

template <class K, class T>
void Define(T& aCampo, const T& aValor, const char* aNome) {
    aCampo = K::Guarda(aValor);
    K::Escreve(aCampo, aNome);
}

// --- Collections -----------------------------------------------------------------------

// A list of items of one class whose New opens the record they fill (Abrir) first. A list
// copy makes both lists share the very item objects; each is destroyed once, when its
// last list lets it go.
template <class TItem, void (*Abrir)()>
class TColecao {
public:
    using Item = TItem;
    TItem& New() {
        Abrir();
        fItens.push_back(std::make_shared<TItem>());
        return *fItens.back();
    }
    int Count() const { return static_cast<int>(fItens.size()); }
    TItem& GetItem(int Index) const { return *fItens.at(Verifica(Index)); }
    TItem& operator[](int Index) const { return GetItem(Index); }
    // Replaces the list's entry; nothing is written.
    void SetItem(int Index, std::shared_ptr<TItem> Item) { fItens.at(Verifica(Index)) = std::move(Item); }
    std::shared_ptr<TItem> ItemPtr(int Index) const { return fItens.at(Verifica(Index)); }
    // List copy: this list then holds the source's items, in their order.
    void Assign(const TColecao& Source) {
        if (&Source != this) fItens = Source.fItens;
    }

private:
    std::size_t Verifica(int Index) const;
    std::vector<std::shared_ptr<TItem>> fItens;
};

void ErroIndice(int aIndex, int aCount);

template <class TItem, void (*Abrir)()>
std::size_t TColecao<TItem, Abrir>::Verifica(int Index) const {
    if (Index < 0 || Index >= Count()) ErroIndice(Index, Count());
    return static_cast<std::size_t>(Index);
}

template <TNome Grupo>
void AbreGrupo() { AbreParte(Grupo.s); }
inline void NaoAbre() {}

// --- Generated accessors ---------------------------------------------------------------

// The fields a class's table writes, for the check against the dictionary's list.
template <class K>
void AnotaCampos(std::vector<std::string>& aCampos, const char* aCampo) {
    aCampos.push_back(aCampo);
    K::CamposExtras(aCampos);
}

}  // namespace tipado
}  // namespace zeb

// Getter, setter and field of one row of a property table.
#define ZEB_TIPADO_ACESSO(Tipo, Nome, Kind, Campo, Setter)                                  \
public:                                                                                    \
    const Tipo& Nome() const { return f##Nome; }                                           \
    void Setter(const Tipo& value) { ::zeb::tipado::Define<::zeb::tipado::Kind>(f##Nome, value, Campo); } \
                                                                                           \
private:                                                                                   \
    Tipo f##Nome{};

#define ZEB_TIPADO_COPIA(Tipo, Nome, Kind, Campo, Setter) Setter(Source.Nome());
#define ZEB_TIPADO_CAMPO(Tipo, Nome, Kind, Campo, Setter)                                   \
    ::zeb::tipado::AnotaCampos<::zeb::tipado::Kind>(aCampos, Campo);

// The properties of a table, CopiaValores (every value property through its setter, in
// table order) and Campos (the fields the table writes).
#define ZEB_TIPADO_PROPRIEDADES(Classe, TABELA)                                             \
    TABELA(ZEB_TIPADO_ACESSO)                                                              \
public:                                                                                    \
    void CopiaValores(const Classe& Source) { TABELA(ZEB_TIPADO_COPIA) }                    \
    static void Campos(std::vector<std::string>& aCampos) { TABELA(ZEB_TIPADO_CAMPO) }      \
                                                                                           \
private:
