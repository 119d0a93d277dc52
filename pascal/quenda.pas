{ libquenda, the Tarvosa Quenda receipt printer's driver library, from Free
  Pascal and Lazarus.

  Two layers over libquenda.so.1, linked dynamically:

  - the library's own functions and variables, under both their names and
    with quenda.h's types (cint, cshort, cuint, PChar): CutPaper(1),
    AcionaGuilhotina(1), Tarv_PrinterState;
  - TQuendaPrinter: the port opened in the constructor and closed in the
    destructor, enumerations for the numbers, an exception of the EQuenda
    family for every result that is not success, text given as UTF-8 and
    converted to the printer's code page.

  The library drives one printer on one port per process, from one thread.
  The unit compiles in the objfpc and the Delphi modes: it keeps the one
  given to the compiler (-Mobjfpc, -Mdelphi) and takes objfpc otherwise. }
unit quenda;

{$IF NOT DEFINED(FPC_DELPHI) AND NOT DEFINED(FPC_OBJFPC)}
  {$MODE OBJFPC}
{$IFEND}
{$H+}
{$PACKRECORDS C}

interface

uses
  BaseUnix, ctypes, SysUtils;

const
  QuendaLibraryName = 'quenda';

  { The result codes of the operations. }
  QUENDA_DONE = 1;
  QUENDA_NOT_OPEN_OR_FAILED = 0;
  QUENDA_OUT_OF_RANGE = -2;

  { The unified status codes of Read_Status and Tarv_PortStatus (read as a
    signed cint: -2 arrives from Read_Status as 4294967294). }
  QUENDA_STATUS_UNREADABLE = -2;
  QUENDA_STATUS_NO_SIGNAL = 0;
  QUENDA_STATUS_PAPER_NEAR_END = 5;
  QUENDA_STATUS_SERIAL_OFFLINE = 9;
  QUENDA_STATUS_SERIAL_READY = 24;
  QUENDA_STATUS_PAPER_OUT = 32;
  QUENDA_STATUS_PARALLEL_PAPER_ERROR = 40;
  QUENDA_STATUS_PARALLEL_SELECTED_PAPER_ERROR = 48;
  QUENDA_STATUS_PARALLEL_OFFLINE = 79;
  QUENDA_STATUS_PARALLEL_FAULT = 128;
  QUENDA_STATUS_PARALLEL_READY = 144;

type
  { libieee1284's list of parallel ports, as Tarv_ParPorts holds it. }
  TParportList = record
    portc: cint;
    portv: Pointer;
  end;

  { The serial layer's port handle: opaque. }
  PV24Port = Pointer;

  TQuendaBarcodeFunction = function(Code: PChar): cint; cdecl;
  TQuendaNumberFunction = function(Value: cint): cint; cdecl;

{ ---- The library's state ------------------------------------------------ }

var
  Tarv_PrinterState: cint external QuendaLibraryName name 'Tarv_PrinterState';
  Tarv_PrinterModel: cint external QuendaLibraryName name 'Tarv_PrinterModel';
  Tarv_WaitForPrinter: cint external QuendaLibraryName name 'Tarv_WaitForPrinter';
  Tarv_BarWidth: cint external QuendaLibraryName name 'Tarv_BarWidth';
  Tarv_PortType: cint external QuendaLibraryName name 'Tarv_PortType';
  Tarv_SerPort: PV24Port external QuendaLibraryName name 'Tarv_SerPort';
  Tarv_SerBaudRate: cint external QuendaLibraryName name 'Tarv_SerBaudRate';
  Tarv_ParPorts: TParportList external QuendaLibraryName name 'Tarv_ParPorts';
  Tarv_ParPortIndex: cint external QuendaLibraryName name 'Tarv_ParPortIndex';

{ ---- Opening, closing and settings --------------------------------------- }

function IniciaPorta(pcPorta: PChar): cint; cdecl; external QuendaLibraryName;
function InitializePort(pcPort: PChar): cint; cdecl; external QuendaLibraryName;
function FechaPorta: cint; cdecl; external QuendaLibraryName;
function ClosePort: cint; cdecl; external QuendaLibraryName;
function ConfiguraModeloImpressora(Modelo: cint): cint; cdecl; external QuendaLibraryName;
function ConfigPrinterModel(Model: cint): cint; cdecl; external QuendaLibraryName;
function HabilitaEsperaImpressao(Habilita: cint): cint; cdecl; external QuendaLibraryName;
function EnableWaitPrinting(Enable: cint): cint; cdecl; external QuendaLibraryName;
procedure ConfiguraTaxaSerial(taxa: cuint); cdecl; external QuendaLibraryName;
procedure SetSerialBaudRate(baudrate: cuint); cdecl; external QuendaLibraryName;

{ ---- Reserved: they do nothing ------------------------------------------- }

function ImprimeBitmap(szFileName: PChar; mode: cint): cint; cdecl; external QuendaLibraryName;
function PrintBitmap(FileName: PChar; mode: cint): cint; cdecl; external QuendaLibraryName;
function ImprimeBmpEspecial(szFileName: PChar; xScale, yScale, angle: cint): cint; cdecl;
  external QuendaLibraryName;
function PrintBmpSpecial(FileName: PChar; xScale, yScale, angle: cint): cint; cdecl;
  external QuendaLibraryName;
function AjustaLarguraPapel(width: cint): cint; cdecl; external QuendaLibraryName;
function SetPaperWidth(width: cint): cint; cdecl; external QuendaLibraryName;
function SelecionaQualidadeImpressao(qualidade: cint): cint; cdecl; external QuendaLibraryName;
function SelectPrintQuality(quality: cint): cint; cdecl; external QuendaLibraryName;
function SelectDithering(type_: cint): cint; cdecl; external QuendaLibraryName;

{ ---- Text and raw transmission ------------------------------------------- }

function FormataTX(BufTX: PChar; TpoLtra, Italic, Sublin, Expand, Enfat: cshort): cint; cdecl;
  external QuendaLibraryName;
function FormatTX(BufTX: PChar; LetterType, Italic, Underlined, Expanded, Emphasized: cshort): cint;
  cdecl; external QuendaLibraryName;
function TarvosaTX(BufTrans: PChar): cint; cdecl; external QuendaLibraryName;
function ComandoTX(BufTrans: PChar; TamBufTrans: cshort): cint; cdecl; external QuendaLibraryName;
function CommandTX(BufTrans: PChar; BufTransSize: cshort): cint; cdecl; external QuendaLibraryName;
function CaracterGrafico(Caracter: PChar; TamCaracter: cint): cint; cdecl; external QuendaLibraryName;
function GraphicChar(Character: PChar; CharacterSize: cint): cint; cdecl; external QuendaLibraryName;

{ ---- Status queries and document authentication -------------------------- }

function Le_Status: cuint; cdecl; external QuendaLibraryName;
function Read_Status: cuint; cdecl; external QuendaLibraryName;
function DocumentInserted: cint; cdecl; external QuendaLibraryName;
function CheckDocInserted: cint; cdecl; external QuendaLibraryName;
function AutenticaDoc(String_: PChar; Tempo: cint): cint; cdecl; external QuendaLibraryName;
function AuthenticateDoc(String_: PChar; Timeout: cint): cint; cdecl; external QuendaLibraryName;
function Le_Status_Gaveta: cint; cdecl; external QuendaLibraryName;
function ReadDrawerStatus: cint; cdecl; external QuendaLibraryName;
function VerificaPapelPresenter: cint; cdecl; external QuendaLibraryName;
function CheckPaperInPresenter: cint; cdecl; external QuendaLibraryName;
procedure EsperaImpressao; cdecl; external QuendaLibraryName;
procedure WaitPrinting; cdecl; external QuendaLibraryName;

{ ---- Paper handling ------------------------------------------------------ }

function AcionaGuilhotina(iModo: cint): cint; cdecl; external QuendaLibraryName;
function CutPaper(Mode: cint): cint; cdecl; external QuendaLibraryName;
function ConfiguraTamanhoExtrato(iNumeroLinhas: cint): cint; cdecl; external QuendaLibraryName;
function ConfigSlipSize(Lines: cint): cint; cdecl; external QuendaLibraryName;
function HabilitaExtratoLongo(Habilita: cint): cint; cdecl; external QuendaLibraryName;
function EnableLongSlip(Enable: cint): cint; cdecl; external QuendaLibraryName;
function HabilitaPresenterRetratil(iFlag: cint): cint; cdecl; external QuendaLibraryName;
function EnableRetractableFcn(Flag: cint): cint; cdecl; external QuendaLibraryName;
function ProgramaPresenterRetratil(iTempo: cint): cint; cdecl; external QuendaLibraryName;
function ConfigureRetractableFcn(Timeout: cint): cint; cdecl; external QuendaLibraryName;

{ ---- Barcodes ------------------------------------------------------------ }

function ConfiguraCodigoBarras(Altura, Largura, PosicaoCaracteres, Fonte, Margem: cint): cint; cdecl;
  external QuendaLibraryName;
function ConfigureBarcode(Height, Width, CharPosition, Font, Margin: cint): cint; cdecl;
  external QuendaLibraryName;
function ImprimeCodigoBarrasUPCA(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_UPCA_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasUPCE(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_UPCE_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasEAN13(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_EAN13_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasEAN8(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_EAN8_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasCODE39(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_CODE39_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasITF(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_ITF_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasCODABAR(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_CODABAR_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasCODE93(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_CODE93_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasCODE128(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_CODE128_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasISBN(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_ISBN_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasMSI(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_MSI_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasPLESSEY(cCodigo: PChar): cint; cdecl; external QuendaLibraryName;
function Print_PLESSEY_Barcode(Code: PChar): cint; cdecl; external QuendaLibraryName;
function ImprimeCodigoBarrasPDF417(iCorrecaoErros, iAltura, iLargura, iColunas: cint; cCodigo: PChar): cint;
  cdecl; external QuendaLibraryName;
function Print_PDF417_Barcode(ECC, Height, Width, Columns: cint; Code: PChar): cint; cdecl;
  external QuendaLibraryName;

{ ---- The port link: for programs that drive the port directly ------------ }

function Tarv_OpenPort(port: PChar): cint; cdecl; external QuendaLibraryName;
function Tarv_OpenSerPort(port: PChar): cint; cdecl; external QuendaLibraryName;
function Tarv_OpenParPort(port: PChar): cint; cdecl; external QuendaLibraryName;
function Tarv_WritePort(text: PChar; size: cint): cint; cdecl; external QuendaLibraryName;
function Tarv_WriteSerPort(text: PChar; size: cint): cint; cdecl; external QuendaLibraryName;
function Tarv_WriteParPort(text: PChar; size: cint): cint; cdecl; external QuendaLibraryName;
function Tarv_PortStatus: cint; cdecl; external QuendaLibraryName;
function Tarv_PortSerStatus: cint; cdecl; external QuendaLibraryName;
function Tarv_PortParStatus: cint; cdecl; external QuendaLibraryName;
function Tarv_ClosePort: cint; cdecl; external QuendaLibraryName;
function Tarv_CloseSerPort: cint; cdecl; external QuendaLibraryName;
function Tarv_CloseParPort: cint; cdecl; external QuendaLibraryName;
procedure Tarv_WaitPrinting(PrinterModel: cint); cdecl; external QuendaLibraryName;
procedure Tarv_WaitSerPrinting(PrinterModel: cint); cdecl; external QuendaLibraryName;
procedure Tarv_WaitParPrinting; cdecl; external QuendaLibraryName;
function Tarv_SetSerBaud(baud: cuint): cint; cdecl; external QuendaLibraryName;

{ ---- TQuendaPrinter ------------------------------------------------------ }

type
  TQuendaLetterType = (qlCondensed, qlNormal, qlElite); { elite prints as normal }
  TQuendaCutMode = (qcPartial, qcFull);
  TQuendaPrinterModel = (qmThermal, qmDotMatrix);       { dot matrix refuses the slip settings }
  TQuendaBarWidth = (qwThin, qwMedium, qwThick);
  TQuendaTextPosition = (qpNone, qpAbove, qpBelow, qpBoth);
  TQuendaBarcodeFont = (qfNormal, qfCondensed);
  TQuendaDrawerStatus = (qdUnknown, qdOpen, qdClosed);
  TQuendaPresenterStatus = (qrEmpty = 1, qrHoldingPaper = 2, qrUnknown = 3);

  { The twelve linear barcodes. }
  TQuendaSymbology = (qbUPCA, qbUPCE, qbEAN13, qbEAN8, qbCODE39, qbITF, qbCODABAR, qbCODE93, qbCODE128,
    qbISBN, qbMSI, qbPLESSEY);

  { Read_Status's answer as a name; the number is QuendaStatusCodes[Status]. }
  TQuendaStatus = (qtUnreadable, qtNoSignal, qtPaperNearEnd, qtSerialOffline, qtSerialReady, qtPaperOut,
    qtParallelPaperError, qtParallelSelectedPaperError, qtParallelOffline, qtParallelFault, qtParallelReady);

  TQuendaTextStyle = (qsItalic, qsUnderlined, qsExpanded, qsEmphasized);
  TQuendaTextStyles = set of TQuendaTextStyle;

  { The base of every error this unit raises. }
  EQuenda = class(Exception);

  { A second TQuendaPrinter while a port is open in this process. }
  EQuendaPrinterInUse = class(EQuenda);

  { A text the code page has no byte for, or one holding a zero byte. }
  EQuendaEncoding = class(EQuenda);

  { A C function answered with a result that is not success: Call is its
    name, Arguments the arguments as text, Code its result. }
  EQuendaResult = class(EQuenda)
  private
    FCall: string;
    FArguments: string;
    FCode: cint;
  public
    constructor CreateResult(const ACall, AArguments: string; ACode: cint; const Detail: string = '');
    property Call: string read FCall;
    property Arguments: string read FArguments;
    property Code: cint read FCode;
  end;

  { Result 0 with no port open, or a call on a closed TQuendaPrinter. }
  EQuendaPortNotOpen = class(EQuendaResult);
  { Result 0 with a port open: the port reported a failure. }
  EQuendaPortFailure = class(EQuendaResult);
  { Result -2: an argument out of range, or refused for the printer model;
    nothing was sent. }
  EQuendaArgumentOutOfRange = class(EQuendaResult);

  { The printer on one port, opened by the constructor and closed by the
    destructor (or Close):

      Printer := TQuendaPrinter.Create('/dev/ttyS0');
      try
        Printer.FormatTX('Preço 9,43' + LineEnding, qlNormal, [qsEmphasized]);
        Printer.CutPaper(qcFull);
      finally
        Printer.Free;
      end;

    Texts are UTF-8 strings, converted to CodePage (CP850, the printer's own,
    by default) with iconv; a character the code page lacks raises
    EQuendaEncoding. While the port is open SIGINT and SIGTERM belong to the
    library (the port released, exit status 99); Close puts back the
    program's handlers that were in force at the open. }
  TQuendaPrinter = class
  private
    FDevice: string;
    FCodePage: string;
    FOpen: Boolean;
    FSavedHandlers: array[0..1] of SigActionRec;
    function Encode(const Text, Call: string): RawByteString;
    procedure Check(const Call, Arguments: string; Result: cint);
    procedure CheckOpen(const Call, Arguments: string);
    procedure Send(const Call: string; Operation: TQuendaNumberFunction; Value: cint);
    procedure RestoreHandlers;
  public
    constructor Create(const Device: string = '/dev/ttyS0'; const CodePage: string = 'CP850';
      BaudRate: cuint = 0);
    destructor Destroy; override;
    procedure Close;
    property Device: string read FDevice;
    property IsOpen: Boolean read FOpen;

    procedure ConfigPrinterModel(Model: TQuendaPrinterModel);
    procedure EnableWaitPrinting(Enable: Boolean = True);

    procedure FormatTX(const Text: string; LetterType: TQuendaLetterType = qlNormal;
      Styles: TQuendaTextStyles = []);
    procedure TarvosaTX(const Text: string);
    procedure CommandTX(const Block: RawByteString);
    procedure GraphicChar(const Block: RawByteString);

    function ReadStatus: TQuendaStatus;
    function CheckDocInserted: Boolean;
    function AuthenticateDoc(const Text: string; TimeoutMs: cint): Boolean;
    function ReadDrawerStatus: TQuendaDrawerStatus;
    function CheckPaperInPresenter: TQuendaPresenterStatus;
    procedure WaitPrinting;

    procedure CutPaper(Mode: TQuendaCutMode = qcFull);
    procedure ConfigSlipSize(Lines: cint);
    procedure EnableLongSlip(Enable: Boolean = True);
    procedure EnableRetractableFcn(Enable: Boolean = True);
    procedure ConfigureRetractableFcn(Timeout: cint);

    procedure ConfigureBarcode(Height: cint; Width: TQuendaBarWidth = qwMedium;
      CharPosition: TQuendaTextPosition = qpBelow; Font: TQuendaBarcodeFont = qfNormal; Margin: cint = 0);
    procedure PrintBarcode(Symbology: TQuendaSymbology; const Code: string);
    procedure PrintPDF417Barcode(const Code: string; ECC, Height, Width: cint; Columns: cint = 0);
  end;

const
  QuendaStatusCodes: array[TQuendaStatus] of cint = (-2, 0, 5, 9, 24, 32, 40, 48, 79, 128, 144);
  QuendaStatusNames: array[TQuendaStatus] of string = ('UNREADABLE', 'NO_SIGNAL', 'PAPER_NEAR_END',
    'SERIAL_OFFLINE', 'SERIAL_READY', 'PAPER_OUT', 'PARALLEL_PAPER_ERROR', 'PARALLEL_SELECTED_PAPER_ERROR',
    'PARALLEL_OFFLINE', 'PARALLEL_FAULT', 'PARALLEL_READY');
  QuendaSymbologyLabels: array[TQuendaSymbology] of string = ('UPC-A', 'UPC-E', 'EAN-13', 'EAN-8', 'Code 39',
    'ITF', 'Codabar', 'Code 93', 'Code 128', 'ISBN', 'MSI', 'Plessey');
  QuendaSymbologyFunctions: array[TQuendaSymbology] of string = ('Print_UPCA_Barcode', 'Print_UPCE_Barcode',
    'Print_EAN13_Barcode', 'Print_EAN8_Barcode', 'Print_CODE39_Barcode', 'Print_ITF_Barcode',
    'Print_CODABAR_Barcode', 'Print_CODE93_Barcode', 'Print_CODE128_Barcode', 'Print_ISBN_Barcode',
    'Print_MSI_Barcode', 'Print_PLESSEY_Barcode');

{ The name of a unified status code; EQuendaResult for a code outside the list. }
function QuendaStatusOf(Code: cint): TQuendaStatus;

implementation

type
  iconv_t = Pointer;

{ The C library's iconv (glibc's own: nothing more to link). }
function iconv_open(ToCode, FromCode: PChar): iconv_t; cdecl; external 'c';
function iconv(Handle: iconv_t; Source: PPChar; SourceLeft: psize_t; Target: PPChar; TargetLeft: psize_t): size_t;
  cdecl; external 'c';
function iconv_close(Handle: iconv_t): cint; cdecl; external 'c';

const
  LibrarySignals: array[0..1] of cint = (SIGINT, SIGTERM);
  OnOff: array[Boolean] of cint = (0, 1);
  Barcodes: array[TQuendaSymbology] of TQuendaBarcodeFunction = (@Print_UPCA_Barcode, @Print_UPCE_Barcode,
    @Print_EAN13_Barcode, @Print_EAN8_Barcode, @Print_CODE39_Barcode, @Print_ITF_Barcode,
    @Print_CODABAR_Barcode, @Print_CODE93_Barcode, @Print_CODE128_Barcode, @Print_ISBN_Barcode,
    @Print_MSI_Barcode, @Print_PLESSEY_Barcode);

var
  OpenPrinter: TQuendaPrinter = nil;

function QuendaStatusOf(Code: cint): TQuendaStatus;
var
  S: TQuendaStatus;
begin
  for S := Low(TQuendaStatus) to High(TQuendaStatus) do
    if QuendaStatusCodes[S] = Code then
      Exit(S);
  raise EQuendaResult.CreateResult('Read_Status', '', Code, 'not a unified status code');
end;

{ The text in the code page, strictly: iconv refuses what the page lacks. }
function ConvertStrictly(const Text, FromPage, ToPage: string; out Converted: RawByteString): Boolean;
var
  Handle: iconv_t;
  Source, Target: PChar;
  SourceLeft, TargetLeft: size_t;
begin
  Converted := '';
  Handle := iconv_open(PChar(ToPage), PChar(FromPage));
  if Handle = iconv_t(-1) then
    Exit(False);
  try
    { A single-byte page never needs more bytes than UTF-8 holds. }
    SetLength(Converted, Length(Text) + 1);
    Source := PChar(Text);
    Target := PChar(Converted);
    SourceLeft := Length(Text);
    TargetLeft := Length(Converted);
    Result := iconv(Handle, @Source, @SourceLeft, @Target, @TargetLeft) <> size_t(-1);
    SetLength(Converted, Length(Converted) - TargetLeft);
  finally
    iconv_close(Handle);
  end;
end;

constructor EQuendaResult.CreateResult(const ACall, AArguments: string; ACode: cint; const Detail: string);
var
  Text: string;
begin
  FCall := ACall;
  FArguments := AArguments;
  FCode := ACode;
  Text := Format('%s(%s) returned %d', [ACall, AArguments, ACode]);
  if Detail <> '' then
    Text := Text + ': ' + Detail;
  inherited Create(Text);
end;

constructor TQuendaPrinter.Create(const Device, CodePage: string; BaudRate: cuint);
var
  Probe: RawByteString;
  I: Integer;
  Answer: cint;
begin
  inherited Create;
  FDevice := Device;
  FCodePage := CodePage;
  if not ConvertStrictly('', 'UTF-8', CodePage, Probe) then
    raise EQuendaEncoding.CreateFmt('iconv has no code page %s', [CodePage]);
  if (OpenPrinter <> nil) or (Tarv_PrinterState <> 0) then
    raise EQuendaPrinterInUse.Create('a port is already open in this process: the library drives one printer');
  if (BaudRate <> 0) and (Tarv_SetSerBaud(BaudRate) <> 0) then
    raise EQuendaArgumentOutOfRange.CreateResult('Tarv_SetSerBaud', IntToStr(BaudRate), QUENDA_OUT_OF_RANGE,
      'not a serial rate of the printer');
  { The program's handlers, put back at the close: the library leaves the
    default disposition behind. }
  for I := 0 to 1 do
    FpSigAction(LibrarySignals[I], nil, @FSavedHandlers[I]);
  Answer := InitializePort(PChar(Device));
  if Answer <> 1 then
  begin
    RestoreHandlers;
    raise EQuendaPortFailure.CreateResult('InitializePort', QuotedStr(Device), Answer,
      'the port could not be opened: the name must begin with /dev/ttyS or /dev/parport, ' +
      'and the device must exist and be free');
  end;
  FOpen := True;
  OpenPrinter := Self;
end;

destructor TQuendaPrinter.Destroy;
begin
  if FOpen then
    try
      Close;
    except
      on EQuendaResult do;
    end;
  inherited Destroy;
end;

procedure TQuendaPrinter.Close;
var
  Answer: cint;
begin
  if not FOpen then
    Exit;
  Answer := quenda.ClosePort;
  if (Answer <> 1) and (Tarv_PrinterState <> 0) then
    raise EQuendaPortFailure.CreateResult('ClosePort', '', Answer, 'the port is still held');
  FOpen := False;
  OpenPrinter := nil;
  RestoreHandlers;
end;

{ Puts back the program's handlers of the open where the library left the
  default disposition. }
procedure TQuendaPrinter.RestoreHandlers;
var
  I: Integer;
begin
  for I := 0 to 1 do
    FpSigAction(LibrarySignals[I], @FSavedHandlers[I], nil);
end;

function TQuendaPrinter.Encode(const Text, Call: string): RawByteString;
begin
  if Pos(#0, Text) > 0 then
    raise EQuendaEncoding.CreateFmt('%s: a text cannot hold a zero byte (the library would stop there)', [Call]);
  if not ConvertStrictly(Text, 'UTF-8', FCodePage, Result) then
    raise EQuendaEncoding.CreateFmt('%s: %s has no byte for a character of %s', [Call, FCodePage, QuotedStr(Text)]);
end;

procedure TQuendaPrinter.CheckOpen(const Call, Arguments: string);
begin
  if not FOpen then
    raise EQuendaPortNotOpen.CreateResult(Call, Arguments, 0, 'this TQuendaPrinter is closed');
end;

{ The result code convention: 1 done, 0 no port or a port failure, -2 an
  argument out of range. }
procedure TQuendaPrinter.Check(const Call, Arguments: string; Result: cint);
begin
  case Result of
    1: ;
    -2: raise EQuendaArgumentOutOfRange.CreateResult(Call, Arguments, Result,
        'an argument out of range, or refused for the configured printer model');
    0: if Tarv_PrinterState = 0 then
        raise EQuendaPortNotOpen.CreateResult(Call, Arguments, Result, 'no port is open')
      else
        raise EQuendaPortFailure.CreateResult(Call, Arguments, Result, 'the port reported a failure');
  else
    raise EQuendaResult.CreateResult(Call, Arguments, Result, 'an unexpected result');
  end;
end;

{ An operation of one number. }
procedure TQuendaPrinter.Send(const Call: string; Operation: TQuendaNumberFunction; Value: cint);
begin
  CheckOpen(Call, IntToStr(Value));
  Check(Call, IntToStr(Value), Operation(Value));
end;

procedure TQuendaPrinter.ConfigPrinterModel(Model: TQuendaPrinterModel);
begin
  Send('ConfigPrinterModel', @quenda.ConfigPrinterModel, Ord(Model));
end;

procedure TQuendaPrinter.EnableWaitPrinting(Enable: Boolean);
begin
  Send('EnableWaitPrinting', @quenda.EnableWaitPrinting, OnOff[Enable]);
end;

procedure TQuendaPrinter.FormatTX(const Text: string; LetterType: TQuendaLetterType; Styles: TQuendaTextStyles);
var
  Data: RawByteString;
  Arguments: string;
begin
  Arguments := QuotedStr(Text) + ', ' + IntToStr(Ord(LetterType));
  CheckOpen('FormatTX', Arguments);
  Data := Encode(Text, 'FormatTX');
  Check('FormatTX', Arguments, quenda.FormatTX(PChar(Data), Ord(LetterType), OnOff[qsItalic in Styles],
    OnOff[qsUnderlined in Styles], OnOff[qsExpanded in Styles], OnOff[qsEmphasized in Styles]));
end;

procedure TQuendaPrinter.TarvosaTX(const Text: string);
var
  Data: RawByteString;
begin
  CheckOpen('TarvosaTX', QuotedStr(Text));
  Data := Encode(Text, 'TarvosaTX');
  Check('TarvosaTX', QuotedStr(Text), quenda.TarvosaTX(PChar(Data)));
end;

procedure TQuendaPrinter.CommandTX(const Block: RawByteString);
var
  Arguments: string;
begin
  Arguments := Format('%d bytes', [Length(Block)]);
  CheckOpen('CommandTX', Arguments);
  { A count the C short cannot hold is refused here, never cut down. }
  if Length(Block) > High(cshort) then
    raise EQuendaArgumentOutOfRange.CreateResult('CommandTX', Arguments, QUENDA_OUT_OF_RANGE,
      'more than 32767 bytes');
  Check('CommandTX', Arguments, quenda.CommandTX(PChar(Block), Length(Block)));
end;

procedure TQuendaPrinter.GraphicChar(const Block: RawByteString);
var
  Arguments: string;
begin
  Arguments := Format('%d bytes', [Length(Block)]);
  CheckOpen('GraphicChar', Arguments);
  Check('GraphicChar', Arguments, quenda.GraphicChar(PChar(Block), Length(Block)));
end;

function TQuendaPrinter.ReadStatus: TQuendaStatus;
begin
  CheckOpen('Read_Status', '');
  Result := QuendaStatusOf(cint(quenda.Read_Status));
end;

function TQuendaPrinter.CheckDocInserted: Boolean;
begin
  CheckOpen('CheckDocInserted', '');
  Result := quenda.CheckDocInserted = 1;
end;

function TQuendaPrinter.AuthenticateDoc(const Text: string; TimeoutMs: cint): Boolean;
var
  Data: RawByteString;
  Arguments: string;
  Answer: cint;
begin
  Arguments := QuotedStr(Text) + ', ' + IntToStr(TimeoutMs);
  CheckOpen('AuthenticateDoc', Arguments);
  Data := Encode(Text, 'AuthenticateDoc');
  Answer := quenda.AuthenticateDoc(PChar(Data), TimeoutMs);
  if Answer = QUENDA_OUT_OF_RANGE then
    Check('AuthenticateDoc', Arguments, Answer);
  Result := Answer = 1;
end;

function TQuendaPrinter.ReadDrawerStatus: TQuendaDrawerStatus;
var
  Answer: cint;
begin
  CheckOpen('ReadDrawerStatus', '');
  Answer := quenda.ReadDrawerStatus;
  if (Answer < Ord(Low(TQuendaDrawerStatus))) or (Answer > Ord(High(TQuendaDrawerStatus))) then
    raise EQuendaPortFailure.CreateResult('ReadDrawerStatus', '', Answer, 'an unexpected answer');
  Result := TQuendaDrawerStatus(Answer);
end;

function TQuendaPrinter.CheckPaperInPresenter: TQuendaPresenterStatus;
var
  Answer: cint;
begin
  CheckOpen('CheckPaperInPresenter', '');
  Answer := quenda.CheckPaperInPresenter;
  if (Answer < Ord(Low(TQuendaPresenterStatus))) or (Answer > Ord(High(TQuendaPresenterStatus))) then
    raise EQuendaPortFailure.CreateResult('CheckPaperInPresenter', '', Answer, 'the port reported a failure');
  Result := TQuendaPresenterStatus(Answer);
end;

procedure TQuendaPrinter.WaitPrinting;
begin
  CheckOpen('WaitPrinting', '');
  quenda.WaitPrinting;
end;

procedure TQuendaPrinter.CutPaper(Mode: TQuendaCutMode);
begin
  Send('CutPaper', @quenda.CutPaper, Ord(Mode));
end;

procedure TQuendaPrinter.ConfigSlipSize(Lines: cint);
begin
  Send('ConfigSlipSize', @quenda.ConfigSlipSize, Lines);
end;

procedure TQuendaPrinter.EnableLongSlip(Enable: Boolean);
begin
  Send('EnableLongSlip', @quenda.EnableLongSlip, OnOff[Enable]);
end;

procedure TQuendaPrinter.EnableRetractableFcn(Enable: Boolean);
begin
  Send('EnableRetractableFcn', @quenda.EnableRetractableFcn, OnOff[Enable]);
end;

procedure TQuendaPrinter.ConfigureRetractableFcn(Timeout: cint);
begin
  Send('ConfigureRetractableFcn', @quenda.ConfigureRetractableFcn, Timeout);
end;

procedure TQuendaPrinter.ConfigureBarcode(Height: cint; Width: TQuendaBarWidth; CharPosition: TQuendaTextPosition;
  Font: TQuendaBarcodeFont; Margin: cint);
var
  Arguments: string;
begin
  Arguments := Format('%d, %d, %d, %d, %d', [Height, Ord(Width), Ord(CharPosition), Ord(Font), Margin]);
  CheckOpen('ConfigureBarcode', Arguments);
  Check('ConfigureBarcode', Arguments, quenda.ConfigureBarcode(Height, Ord(Width), Ord(CharPosition), Ord(Font),
    Margin));
end;

procedure TQuendaPrinter.PrintBarcode(Symbology: TQuendaSymbology; const Code: string);
var
  Data: RawByteString;
  Call: string;
begin
  Call := QuendaSymbologyFunctions[Symbology];
  CheckOpen(Call, QuotedStr(Code));
  Data := Encode(Code, Call);
  Check(Call, QuotedStr(Code), Barcodes[Symbology](PChar(Data)));
end;

procedure TQuendaPrinter.PrintPDF417Barcode(const Code: string; ECC, Height, Width, Columns: cint);
var
  Data: RawByteString;
  Arguments: string;
begin
  Arguments := Format('%d, %d, %d, %d, %s', [ECC, Height, Width, Columns, QuotedStr(Code)]);
  CheckOpen('Print_PDF417_Barcode', Arguments);
  Data := Encode(Code, 'Print_PDF417_Barcode');
  Check('Print_PDF417_Barcode', Arguments, quenda.Print_PDF417_Barcode(ECC, Height, Width, Columns, PChar(Data)));
end;

end.
