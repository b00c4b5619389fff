program TextFileConsole;
{ Input and Output as text files, a file passed as a var parameter. }
var
  n, total: Integer;
  s: string;
procedure Header(var F: TextFile; const Title: string);
begin
  WriteLn(F, '== ', Title, ' ==');
end;
var
  F: TextFile;
begin
  ReadLn(Input, s);
  WriteLn(Output, 'first line: ', s);
  WriteLn(Output);
  total := 0;
  while not SeekEof(Input) do
  begin
    Read(Input, n);
    total := total + n;
  end;
  WriteLn('total=', total, ' eof=', Eof, ' ', Eof(Input));
  AssignFile(F, 'cons.txt');
  Rewrite(F);
  Header(F, 'relatório');
  WriteLn(F, 42);
  CloseFile(F);
  Reset(F);
  while not Eof(F) do
  begin
    ReadLn(F, s);
    WriteLn(s);
  end;
  CloseFile(F);
  Erase(F);
end.
