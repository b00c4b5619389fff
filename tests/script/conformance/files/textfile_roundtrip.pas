program TextFileRoundTrip;
{ Writes a text file, reads it back line by line, by words and by characters, appends to it,
  renames and erases it. }
uses SysUtils;
var
  F: TextFile;
  G: Text;
  s: string;
  n, total, lines: Integer;
  x: Double;
  c: Char;
begin
  AssignFile(F, 'roundtrip.txt');
  Rewrite(F);
  WriteLn(F, 'linha um');
  WriteLn(F, 10:5, 2.5:8:2, ' ', True, ' ', 'é');
  Write(F, 'sem quebra');
  CloseFile(F);

  Reset(F);
  lines := 0;
  while not Eof(F) do
  begin
    ReadLn(F, s);
    Inc(lines);
    WriteLn(lines, ': [', s, '] ', Length(s));
  end;
  CloseFile(F);

  Append(F);
  WriteLn(F);
  WriteLn(F, '1 2 3');
  WriteLn(F, '   4  ');
  WriteLn(F, '2.5 7');
  Flush(F);
  Close(F);

  Reset(F);
  ReadLn(F);
  ReadLn(F);
  ReadLn(F, s);
  WriteLn('after 3 lines: [', s, '] eoln=', Eoln(F), ' eof=', Eof(F));
  Read(F, total);
  WriteLn('first=', total, ' eoln=', Eoln(F), ' seekeoln=', SeekEoln(F));
  while not SeekEoln(F) do
  begin
    Read(F, n);
    total := total + n;
  end;
  WriteLn('eoln at the end of the line: ', Eoln(F));
  ReadLn(F, n);
  WriteLn('next line: ', n, ' eoln=', Eoln(F), ' seekeoln=', SeekEoln(F));
  total := total + n;
  WriteLn('total=', total);
  Read(F, x);
  ReadLn(F, n);
  WriteLn('x=', x:0:2, ' n=', n, ' seekeof=', SeekEof(F), ' eof=', Eof(F));
  Close(F);

  Reset(F);
  Read(F, c, c);
  WriteLn('c=', c);
  Read(F, s);
  WriteLn('rest=[', s, '] eoln=', Eoln(F));
  Read(F, c);
  WriteLn('line break read as #', Ord(c));
  Close(F);

  Rename(F, 'roundtrip2.txt');
  WriteLn(FileExists('roundtrip.txt'), ' ', FileExists('roundtrip2.txt'));
  Assign(G, 'roundtrip2.txt');
  Reset(G);
  ReadLn(G, s);
  WriteLn('renamed: ', s);
  Close(G);
  Erase(F);
  WriteLn(FileExists('roundtrip2.txt'));
end.
