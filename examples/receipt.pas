{ A sample point-of-sale application: prints a complete receipt through
  libquenda's Pascal unit, as a shop's own program would. It prints the same
  receipt as receipt.c.

    receipt [DEVICE]        DEVICE defaults to /dev/ttyS0

  A header in expanded emphasized letters, the items and totals, one barcode
  of each linear symbology and a PDF417, a partial cut, then a look at the
  cash drawer and an authentication printed on an inserted document. Exits
  with 0 when everything printed, 1 when the printer could not be opened or
  a print failed. }
program receipt;

{$mode objfpc}{$H+}

uses
  SysUtils, quenda;

const
  Rule = '------------------------------------------------'#10;
  Items: array[0..3] of string = (
    '2 x Pao de forma             1,85      3,70'#10,
    '1 x Leite meio-gordo 1L      0,89      0,89'#10,
    '3 x Iogurte natural          0,45      1,35'#10,
    '1 x Cafe moido 250g          3,49      3,49'#10);
  Codes: array[TQuendaSymbology] of string = ('03600029145', '123456', '400638133393', '9638507', 'QUENDA-39',
    '12345678', 'A40156B', 'CODE93', 'Quenda-128', '0-306-40615-2', '1234567', '12AB');
  DrawerNames: array[TQuendaDrawerStatus] of string = ('unknown', 'open', 'closed');

procedure PrintReceipt(Printer: TQuendaPrinter);
var
  Item: string;
  Symbology: TQuendaSymbology;
begin
  Printer.FormatTX('MERCADO QUENDA'#10, qlNormal, [qsExpanded, qsEmphasized]);
  Printer.FormatTX('Rua das Flores 12 - Lisboa'#10, qlCondensed);
  Printer.FormatTX(Rule);
  for Item in Items do
    Printer.FormatTX(Item);
  Printer.FormatTX(Rule);
  Printer.FormatTX('TOTAL                                 9,43'#10, qlNormal, [qsEmphasized]);
  Printer.FormatTX('Multibanco                            9,43'#10);
  Printer.FormatTX('Obrigado pela preferencia!'#10, qlNormal, [qsItalic, qsUnderlined]);

  { Medium bars 80 dots high, the digits below them, no margin. }
  Printer.ConfigureBarcode(80);
  for Symbology := Low(TQuendaSymbology) to High(TQuendaSymbology) do
  begin
    Printer.FormatTX(QuendaSymbologyLabels[Symbology] + #10);
    Printer.PrintBarcode(Symbology, Codes[Symbology]);
    Printer.FormatTX(#10);
  end;
  Printer.FormatTX('PDF417'#10);
  Printer.PrintPDF417Barcode('MERCADO QUENDA|0001|9,43|2026-01-05', 2, 3, 2, 4);
  Printer.FormatTX(#10);
  Printer.CutPaper(qcPartial);

  WriteLn('Cash drawer: ', DrawerNames[Printer.ReadDrawerStatus]);
  if Printer.AuthenticateDoc('AUTENTICADO 0001 9,43 EUR', 2000) then
    WriteLn('Document: authenticated')
  else
    WriteLn('Document: not authenticated (no document)');
end;

var
  Device: string = '/dev/ttyS0';
  Printer: TQuendaPrinter;
begin
  if ParamCount > 0 then
    Device := ParamStr(1);
  try
    Printer := TQuendaPrinter.Create(Device);
    try
      PrintReceipt(Printer);
    finally
      Printer.Free;
    end;
  except
    on Error: EQuenda do
    begin
      WriteLn(StdErr, 'receipt: ', Error.Message);
      ExitCode := 1;
    end;
  end;
end.
