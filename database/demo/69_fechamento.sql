-- Who may reopen a closed order: the administrator and the supervisor (the salesman asks them).
UPDATE varno_rh.funcionario SET permite_reabrir_pedido = 1 WHERE username IN ('ADMIN', 'SUPERVISOR');
