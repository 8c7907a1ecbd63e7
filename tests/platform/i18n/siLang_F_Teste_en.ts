<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>siLang_F_Teste</name>
    <message>
        <source>Deseja excluir registro?</source>
        <comment>IDS_0</comment>
        <translation>Do you delete record?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <comment>IDS_1</comment>
        <translation>Do you save record?</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <comment>B_Grava.text</comment>
        <translation>&amp;Save</translation>
    </message>
</context>
</TS>
