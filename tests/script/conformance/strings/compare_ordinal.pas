program ComparacaoOrdinal;
// CompareStr and CompareText give the difference between the first characters that differ
// (CompareText upper-cases ASCII letters only), or the sign of the length difference. Past
// ASCII the difference is of UTF-16 units, as in Delphi (Free Pascal 3.2 takes UTF-8 bytes).
uses SysUtils;

procedure Comparar(const A, B: string);
begin
  WriteLn(A, ' | ', B, ': ', CompareStr(A, B), ' ', CompareText(A, B));
end;

begin
  Comparar('Hello World', 'hello world');
  Comparar('abc', 'abd');
  Comparar('abc', 'abcde');
  Comparar('abcde', 'ab');
  Comparar('', 'x');
  Comparar('', '');
  Comparar('a_b', 'aBc');
  Comparar('Zeta', 'alpha');
  Comparar('[', 'a');
  Comparar('AÇÃO', 'ação');
end.
