-- Server packages that the shared layer and the order close call. Package procedures are
-- functions returning void, so that a block's "PKG.PROC(x);" (PERFORM) and "SELECT PKG.PROC(x)"
-- both work; numeric arguments are double precision so that any number the client binds fits.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL ----------------------------------------------------
-- The online accounting notes the documents it could not post (registra_inconsistencia) and
-- fails with a message containing CTB_ONLINE; the error dialog then asks grava_inconsistencia
-- to write them into VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO, lists them, and clears both.
-- Everything here is private to the database session.
-- On the original server the notes were written in an autonomous transaction, so that they
-- outlive the statement that fails. Here each note is also sent to the client as a notice
-- ("varno:autonomous <function>", the note as DETAIL); the library writes it again through
-- that function once the session is outside the failed transaction. The note's number makes
-- the second write a no-op where the first one stood.
CREATE SEQUENCE varno_fis.sq_inconsistencia_nota;

CREATE FUNCTION varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(
    p_codigo_empresa double precision, p_data timestamp, p_chave text, p_especie text,
    p_documento text, p_descricao_erro text) RETURNS void
  LANGUAGE plpgsql
  AS $$
DECLARE
  v_id bigint := nextval('varno_fis.sq_inconsistencia_nota');
BEGIN
  INSERT INTO varno_fis.inconsistencia_contabil_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro, id_nota)
  VALUES (p_codigo_empresa::numeric, p_data::oracle.date, p_chave, p_especie, p_documento, p_descricao_erro, v_id);
  RAISE NOTICE USING MESSAGE = 'varno:autonomous varno_fis_pkg_inconsistencia_contabil.anota_inconsistencia',
    DETAIL = json_build_object('id_nota', v_id, 'codigo_empresa', p_codigo_empresa, 'data', p_data,
                               'chave', p_chave, 'especie', p_especie, 'documento', p_documento,
                               'descricao_erro', p_descricao_erro, 'data_registro', public.sysdate())::text;
END $$;
COMMENT ON FUNCTION varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(double precision, timestamp, text, text, text, text)
  IS 'Returns nothing: notes one inconsistency of the session''s accounting, to be written by grava_inconsistencia; the note survives a failing statement through anota_inconsistencia.';

CREATE FUNCTION varno_fis_pkg_inconsistencia_contabil.anota_inconsistencia(p_nota text) RETURNS void
  LANGUAGE plpgsql
  AS $$
DECLARE
  n json := p_nota::json;
  v_id bigint := (n->>'id_nota')::bigint;
BEGIN
  IF EXISTS (SELECT 1 FROM varno_fis.inconsistencia_contabil_pendente WHERE id_nota = v_id)
     OR EXISTS (SELECT 1 FROM varno_fis.inconsistencia_contabilizacao WHERE id_nota = v_id) THEN
    RETURN;
  END IF;
  INSERT INTO varno_fis.inconsistencia_contabil_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro, data_registro, id_nota)
  VALUES ((n->>'codigo_empresa')::numeric, (n->>'data')::timestamp::oracle.date, n->>'chave', n->>'especie',
          n->>'documento', n->>'descricao_erro', (n->>'data_registro')::timestamp::oracle.date, v_id);
END $$;
COMMENT ON FUNCTION varno_fis_pkg_inconsistencia_contabil.anota_inconsistencia(text)
  IS 'Returns nothing: writes a note of registra_inconsistencia again (JSON), unless it is written already.';

CREATE FUNCTION varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  INSERT INTO varno_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro, usuario, data_registro, id_nota)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro, usuario, data_registro, id_nota
    FROM varno_fis.inconsistencia_contabil_pendente;
  DELETE FROM varno_fis.inconsistencia_contabil_pendente;
END $$;
COMMENT ON FUNCTION varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia()
  IS 'Returns nothing: writes the session''s noted inconsistencies into VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO.';

CREATE FUNCTION varno_fis_pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  DELETE FROM varno_fis.inconsistencia_contabil_pendente;
END $$;
COMMENT ON FUNCTION varno_fis_pkg_inconsistencia_contabil.zera_inconsistencia()
  IS 'Returns nothing: forgets the session''s noted inconsistencies that were not written.';

-- VARNO_VEN.PKG_PEDIDO ----------------------------------------------------------------------
-- (validar_pedido and gera_pedido_distribuicao_rede are defined in 69_pedido_fechamento.sql,
-- beside the tables they read and write)

RESET ROLE;
