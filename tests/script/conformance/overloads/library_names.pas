program library_names;
// A program's overloads of a library routine's name: the library's versions stay callable, and
// the program's version with the library's parameters hides it.
uses SysUtils;
function IntToStr(const s: string): string; overload;
begin Result := '<' + s + '>' end;
function UpperCase(const s: string): string; overload;
begin Result := 'própria ' + s end;
function UpperCase(n: Integer): string; overload;
begin Result := 'número ' + IntToStr(n) end;
begin
  WriteLn(IntToStr('a'), ' ', IntToStr(5), ' ', IntToStr(Int64(6000000000)));
  WriteLn(UpperCase('abc'), ' / ', UpperCase(7));
end.
