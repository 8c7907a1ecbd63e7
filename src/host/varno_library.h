/* The library's exported entry points, as the host program calls them.
 *
 * The host loads the library by its absolute path (dlopen), looks the five
 * functions up by name and calls them on its user-interface thread, after its
 * QApplication exists. DBSync must come first; LibExit last, before unloading. */
#ifndef VARNO_LIBRARY_H
#define VARNO_LIBRARY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARNO_EXPORT __attribute__((visibility("default")))

/* The host's open database session (a libpq PGconn*). */
typedef struct pg_conn VarnoHostConnection;

/* Hands the host's session over. The first and third arguments are not used. */
VARNO_EXPORT void DBSync(void* first, VarnoHostConnection* handle, void* third);

/* Opens the manifest list; modal when the flag is not zero. The first argument is not used. */
VARNO_EXPORT void executa_romaneio(void* first, unsigned char modal);

/* The host's freight-bill screen as the freight-bill prints see it. The host
 * fills it and keeps it alive during the call; every text is UTF-8. */
typedef struct VarnoFreightBillForm {
  size_t struct_size; /* sizeof(VarnoFreightBillForm) as the host compiled it */
  void* host;         /* the host's screen, handed back to every callback */

  /* Bills selected in the grid, in the selection's order. */
  int (*selected_count)(void* host);
  /* Makes the index-th selected bill the current row of the freight query; 0 on success. */
  int (*select_bill)(void* host, int index);
  /* A field of the current bill. field_text writes its display text (NUL-terminated,
   * cut to size) and returns its full length, or -1 when the query has no such field;
   * buffer may be NULL when size is 0. */
  int (*field_text)(void* host, const char* field, char* buffer, size_t size);
  int (*field_is_null)(void* host, const char* field);
  double (*field_number)(void* host, const char* field);
  /* Rural-property lookup: opens it for the property id, then reads its fields like field_text. */
  int (*property_open)(void* host, double property_id);
  int (*property_text)(void* host, const char* field, char* buffer, size_t size);
  /* The screen's filter: company code, the three state boxes and the period (day counts since 30/12/1899). */
  double company_code;
  int pending, printed, cancelled;
  double first_day, last_day;
  /* Reopens the freight query from the filter above. */
  void (*refresh)(void* host);
  /* Where the text printer writes: a path ending in ".pdf" for a PDF, any other path
   * for the plain text a raw dot-matrix queue takes, empty for the default printer. */
  const char* printer_output;

  /* ---- Later members: read only when struct_size covers them. ---- */
  /* Reopens the freight query with the refresh's parameter values: the company, the
   * three states ("P", "I", "C", or a single blank for a state left out) and the
   * period (day counts as above). 0 on success. When missing, refresh() is called. */
  int (*reopen)(void* host, double empresa, const char* pendentes, const char* impressos,
                const char* cancelados, double data_inicial, double data_final);
  /* The text of the host's last failed callback (select_bill, property_open,
   * reopen), or NULL. */
  const char* (*last_error)(void* host);
} VarnoFreightBillForm;

/* Print the selected freight bills in the two customers' layouts. */
VARNO_EXPORT void ex_Impressao_Frete_CTRC_Pelvarin(VarnoFreightBillForm** form);
VARNO_EXPORT void ex_impressao_frete_ctrc_dunmere(VarnoFreightBillForm** form);

/* Frees the library's global objects. */
VARNO_EXPORT void LibExit(void);

#ifdef __cplusplus
}
#endif

#endif
