// Allocation-free building blocks of the bar code and the bank rules: texts are built
// in fixed char buffers; every routine here produces plain ASCII.
#pragma once

#include <QString>
#include <QStringView>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips::interno {

// AjustarCampo into out[0..Tamanho); Tamanho <= 0 writes nothing.
void Ajustar(QStringView Texto, int Tamanho, bool AlinharEsquerda, char Caractere, char* out);

[[noreturn]] void ErroConversao(QStringView Texto);
[[noreturn]] void ErroConversao(const char* Texto, int n);

int Mod10(const char* s, int n);                    // DigitoMod10 as a number
int Mod11Soma(const char* s, int n, int Base);      // the weighted sum of DigitoMod11
int Mod11(const char* s, int n, int Base);          // DigitoMod11 check digit (0-9)
int Mod11Resto(const char* s, int n, int Base);     // sum mod 11 (0-10)
int Mod11Safra(const char* s, int n, int Base);     // DigitoMod11Safra check digit
int Pesos1973(const char* s, int n);                // SomaPesos1973

// Factor of the due date, as the decimal text the bar code takes its last four from.
int FatorTexto(TDateTime Data, char* out);          // returns the length written

// The current year by the component's clock (Agora).
int AnoAtual();

// Year, month and day of a date value, by calendar arithmetic (no QDate).
struct PartesDia {
  int ano, mes, dia;
};
PartesDia Partes(TDateTime Data);

// A text joined from two without allocating (up to 64 characters, else allocated).
class Juncao {
 public:
  Juncao(QStringView a, QStringView b);
  QStringView Vista() const { return grande_.isNull() ? QStringView(c_, n_) : QStringView(grande_); }

 private:
  char16_t c_[64];
  qsizetype n_ = 0;
  QString grande_;
};

// A growing ASCII text in a fixed buffer.
struct Texto {
  char c[160];
  int n = 0;
  void Add(QStringView s, int w) { Ajustar(s, w, false, '0', c + n); n += w; }
  void Add(QStringView s, int w, bool esquerda, char fill) { Ajustar(s, w, esquerda, fill, c + n); n += w; }
  void Lit(const char* s) { while (*s) c[n++] = *s++; }
  void Ch(char x) { c[n++] = x; }
  void Dig(int d) { c[n++] = static_cast<char>('0' + d); }
  void Raw(const char* s, int len) { for (int i = 0; i < len; ++i) c[n++] = s[i]; }
  QString ToQString() const { return QString::fromLatin1(c, n); }
};

}  // namespace varno::bankslips::interno
