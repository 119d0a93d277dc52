{ Programs that the binding tests run on the virtual printer:

    scenarios NAME DEVICE

  Each prints what it saw as one JSON object per line. }
program scenarios;

{$mode objfpc}{$H+}

uses
  BaseUnix, SysUtils, quenda;

type
  TCase = procedure(Printer: TQuendaPrinter);

procedure Report(const Json: string);
begin
  WriteLn('{', Json, '}');
  Flush(Output);
end;

function Quoted(const Text: string): string;
begin
  Result := '"' + Text + '"';
end;

{ What calling Call raised, or that it raised nothing. }
function Refusal(Call: TCase; Printer: TQuendaPrinter): string;
begin
  try
    Call(Printer);
  except
    on Error: EQuendaResult do
      Exit(Format('"error": "%s", "call": "%s", "code": %d', [Error.ClassName, Error.Call, Error.Code]));
    on Error: Exception do
      Exit(Format('"error": "%s"', [Error.ClassName]));
  end;
  Result := '"error": null';
end;

procedure SlipOf151(P: TQuendaPrinter); begin P.ConfigSlipSize(151); end;
procedure BarcodeHeight0(P: TQuendaPrinter); begin P.ConfigureBarcode(0); end;
procedure BarcodeMargin576(P: TQuendaPrinter); begin P.ConfigureBarcode(80, qwMedium, qpBelow, qfNormal, 576); end;
procedure Ean13OfThree(P: TQuendaPrinter); begin P.PrintBarcode(qbEAN13, '123'); end;
procedure Code39MixingCases(P: TQuendaPrinter); begin P.PrintBarcode(qbCODE39, 'Ab'); end;
procedure Pdf417Of31Columns(P: TQuendaPrinter); begin P.PrintPDF417Barcode('x', 2, 3, 2, 31); end;
procedure PresenterTimeout61(P: TQuendaPrinter); begin P.ConfigureRetractableFcn(61); end;
procedure AuthenticationTimeout0(P: TQuendaPrinter); begin P.AuthenticateDoc('x', 0); end;
procedure BlockOf32768(P: TQuendaPrinter); begin P.CommandTX(StringOfChar(#0, 32768)); end;
procedure GraphicOf32768(P: TQuendaPrinter); begin P.GraphicChar(StringOfChar(#0, 32768)); end;
procedure Unencodable(P: TQuendaPrinter); begin P.FormatTX('9,43 €'#10); end;
procedure ZeroByte(P: TQuendaPrinter); begin P.FormatTX('a'#0'b'#10); end;

const
  OutOfRange: array[0..9] of record Name: string; Call: TCase; end = (
    (Name: '151 lines per slip'; Call: @SlipOf151),
    (Name: 'barcode height 0'; Call: @BarcodeHeight0),
    (Name: 'barcode margin 576'; Call: @BarcodeMargin576),
    (Name: 'EAN-13 of three digits'; Call: @Ean13OfThree),
    (Name: 'Code 39 mixing cases'; Call: @Code39MixingCases),
    (Name: 'PDF417 of 31 columns'; Call: @Pdf417Of31Columns),
    (Name: 'presenter time-out 61'; Call: @PresenterTimeout61),
    (Name: 'authentication time-out 0'; Call: @AuthenticationTimeout0),
    (Name: 'a block of 32768 bytes'; Call: @BlockOf32768),
    (Name: 'graphic data of 32768 bytes'; Call: @GraphicOf32768));

var
  Name, Device: string;
  Printer: TQuendaPrinter;
  I: Integer;
  Status: TQuendaStatus;
  Handler: SigActionRec;
  Caught: cint = 0;

procedure OwnHandler(Signal: cint); cdecl;
begin
  Caught := Signal;
end;

begin
  Name := ParamStr(1);
  Device := ParamStr(2);
  if Name = 'out_of_range' then
  begin
    Printer := TQuendaPrinter.Create(Device);
    try
      for I := Low(OutOfRange) to High(OutOfRange) do
        Report('"case": ' + Quoted(OutOfRange[I].Name) + ', ' + Refusal(OutOfRange[I].Call, Printer));
      Printer.FormatTX('still open'#10);
    finally
      Printer.Free;
    end;
  end
  else if Name = 'status' then
  begin
    Printer := TQuendaPrinter.Create(Device);
    try
      Status := Printer.ReadStatus;
      Report(Format('"status": "%s", "code": %d, "Read_Status": %d, "Le_Status": %d',
        [QuendaStatusNames[Status], QuendaStatusCodes[Status], cint(Read_Status), cint(Le_Status)]));
      Printer.Close;
      Report(Format('"closed": {%s}', [Refusal(@SlipOf151, Printer)]));
    finally
      Printer.Free;
    end;
  end
  else if Name = 'code_page' then
  begin
    Printer := TQuendaPrinter.Create(Device);
    try
      Printer.FormatTX('Preço'#10);
      Report('"unencodable": {' + Refusal(@Unencodable, Printer) + '}, "zero_byte": {' +
        Refusal(@ZeroByte, Printer) + '}');
    finally
      Printer.Free;
    end;
    Printer := TQuendaPrinter.Create(Device, 'ISO-8859-1');
    try
      Printer.FormatTX('Preço latin-1'#10);
    finally
      Printer.Free;
    end;
  end
  else if Name = 'sigterm_while_open' then
  begin
    Printer := TQuendaPrinter.Create(Device);
    Printer.FormatTX('x'#10);
    Report('"before": "SIGTERM"');
    FpKill(FpGetPid, SIGTERM);
    Sleep(5000);
    Report('"after": "SIGTERM"'); { not reached: the library ends the process }
  end
  else if Name = 'sigterm_after_close' then
  begin
    FillChar(Handler, SizeOf(Handler), 0);
    Handler.sa_handler := SigActionHandler(@OwnHandler);
    FpSigAction(SIGTERM, @Handler, nil);
    { A serial port that does not open: the handler survives that too. }
    try
      TQuendaPrinter.Create('/dev/ttyS9').Free;
    except
      on EQuendaPortFailure do;
    end;
    Printer := TQuendaPrinter.Create(Device);
    Printer.FormatTX('x'#10);
    Printer.Free;
    FpKill(FpGetPid, SIGTERM);
    Report(Format('"after_close": %d', [Caught]));
  end
  else
  begin
    WriteLn(StdErr, 'scenarios: no scenario ', Name);
    Halt(2);
  end;
end.
