program declarations;
// Overloaded routines declared ahead with forward, nested in a routine, calling each other,
// functions beside procedures, and a function's result set through its name.
uses SysUtils;
function Soma(a, b: Integer): Integer; overload; forward;
function Soma(a, b: Double): Double; overload; forward;
procedure Mostra(x: Integer); overload;
begin WriteLn('Mostra Integer ', x) end;
procedure Mostra(x: Double); overload;
begin WriteLn('Mostra Double ', x:0:2) end;
procedure Mostra(const s: string); overload;
begin WriteLn('Mostra string ', s) end;
function Soma(a, b: Integer): Integer;
begin Result := a + b end;
function Soma(a, b: Double): Double;
begin Result := a + b end;
function Fat(n: Integer): Int64; overload;
begin if n <= 1 then Result := 1 else Result := n * Fat(Int64(n - 1)) end;
function Fat(n: Int64): Int64; overload;
begin if n <= 1 then Result := 1 else Result := n * Fat(Integer(n - 1)) end;
function Texto(x: Integer): string; overload;
begin Result := 'int ' + IntToStr(x) end;
procedure Texto(const s: string; n: Integer); overload;
begin WriteLn('proc ', s, n) end;
procedure Externa;
  function Dobro(x: Integer): Integer; overload;
  begin Result := 2 * x end;
  function Dobro(const s: string): string; overload;
  begin Result := s + s end;
begin
  WriteLn(Dobro(21), ' ', Dobro('ab'));
end;
procedure Interna;
  procedure Mostra(x: Boolean); overload;
  begin WriteLn('Mostra Boolean ', x) end;
  procedure Mostra(x: Integer); overload;
  begin WriteLn('Mostra Integer local ', x) end;
begin
  Mostra(True); Mostra(2); Mostra('outra'); Mostra(1.25);
end;
function Conta(x: Integer): Integer; overload;
begin Conta := x + 1 end;
function Conta(x: string): Integer; overload;
begin Conta := Length(x) end;
var c: Char;
begin
  Mostra(Soma(2, 3)); Mostra(Soma(2.5, 1)); Mostra('abc');
  c := 'k'; Mostra(c);
  WriteLn(Fat(10), ' ', Fat(Int64(12)));
  WriteLn(Texto(7)); Texto('n=', 3);
  Externa;
  Interna;
  WriteLn(Conta(4), ' ', Conta('abcd'));
end.
