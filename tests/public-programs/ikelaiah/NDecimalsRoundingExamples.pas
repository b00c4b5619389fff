// Source: github.com/ikelaiah/free-pascal-snippets, src/Numbers/NDecimalsRoundingExamples/NDecimalsRoundingExamples.lpr (MIT)
program NDecimalRoundingExample;

{$mode objfpc}{$H+}{$J-}

uses
  Math;

var
  num: real;
  rounded: real;
  n: integer;

  { Main Block }
begin
  num := 12345.678875;
  n := 4;  // Number of decimal places you want

  rounded := RoundTo(num, -n);

  WriteLn('Rounded Number: ', rounded: 0: 4);  // Format to 4 decimal places

  WriteLn('Press enter key to exit');
  ReadLn;
end.
