{ A call into libquenda.so.1 through the Pascal unit's external functions:
  what the binding adds per call against C (binding_call_bench). No port is
  open, so each call does the library's own checks and no I/O. Prints each
  case's best time per call over five rounds. }
program call_cost;

{$mode objfpc}{$H+}

uses
  Linux, UnixType, SysUtils, quenda;

const
  Text: PChar = 'Item 12 ........................... 36,50'#10;
  Calls = 20000000;

function Now: Double;
var
  T: TTimeSpec;
begin
  clock_gettime(CLOCK_MONOTONIC, @T);
  Result := T.tv_sec + T.tv_nsec / 1e9;
end;

procedure Measure(const Name: string; TextCall: Boolean);
var
  Round, I: Integer;
  Start, Best: Double;
  Sum: Int64 = 0;
begin
  Best := 1e9;
  for Round := 1 to 5 do
  begin
    Start := Now;
    if TextCall then
      for I := 1 to Calls do
        Inc(Sum, TarvosaTX(Text))
    else
      for I := 1 to Calls do
        Inc(Sum, SelectDithering(0));
    if Now - Start < Best then
      Best := Now - Start;
  end;
  WriteLn(Format('%s %.2f', [Name, Best / Calls * 1e9]));
  if Sum <> 0 then
    WriteLn(StdErr, 'call_cost: a call answered something else than 0');
end;

begin
  Measure('NoOpCall', False);
  Measure('TextCall', True);
end.
