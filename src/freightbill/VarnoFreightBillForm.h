/* The host's freight-bill screen as the freight-bill prints see it: part of the library's
 * exported interface (host/varno_library.h), declared here so that the freight bills
 * depend on nothing of the host folder. Plain C, as the host compiles it. */
#ifndef VARNO_FREIGHT_BILL_FORM_H
#define VARNO_FREIGHT_BILL_FORM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif

#endif
