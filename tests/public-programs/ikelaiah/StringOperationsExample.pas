// Source: github.com/ikelaiah/free-pascal-snippets, src/Strings/StringOperationsExample/StringOperationsExample.lpr (MIT)
program StringOperationsExample;

{$mode objfpc}{$H+}{$J-}

uses
  SysUtils;

var
  str1, str2, str3, result: string;
  position: integer;
  comparisonResult: integer;

begin
  str1 := 'Hello World';
  str2 := 'Welcome to Pascal';
  str3 := 'This is not easy!';

  result := str1 + ', ' + str2;
  Writeln('Concatenated string: ', result);

  comparisonResult := CompareStr(str1, 'hello world');
  Writeln('CompareStr result: ', comparisonResult);

  comparisonResult := CompareText(str1, 'hello world');
  Writeln('CompareText result: ', comparisonResult);

  Writeln('Length of str1: ', Length(str1));

  position := Pos('World', str1);
  Writeln('Position of ''World'' in str1: ', position);

  result := Copy(str1, Pos('World', str1), Length('World'));
  Writeln('Copy ''World'' from str1: ', result);

  Delete(str3, Pos('not ', str3), Length('not '));
  Writeln('After deleting ''NOT '' from str3: ', str3);

  Insert('really ', str3, pos('easy', str3));
  Writeln('After inserting ''really '' into str3: ', str3);

  result := StringReplace(str1, 'Hello', 'Hello Free Pascal', [rfReplaceAll, rfIgnoreCase]);
  Writeln('After StringReplace to str1: ', result);

  Writeln('Character at pos 7 in str2: ', str2[7]);

  result := UpperCase(str2);
  Writeln('UpperCase of str2: ', result);

  result := LowerCase(str2);
  Writeln('LowerCase of str2: ', result);

  WriteLn('Press enter key to quit');
  ReadLn;
end.
