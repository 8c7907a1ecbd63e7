-- The traceability state of the demo manifests lives in SITUACAO (the column the screens read).
UPDATE varno_ven.safetrace SET situacao = status WHERE status IS NOT NULL AND situacao IS DISTINCT FROM status;
