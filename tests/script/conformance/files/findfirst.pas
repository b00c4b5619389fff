// expected output worked out by hand
// Listing a folder as scripts that import files do. Entries come in the order an NTFS folder
// gives them (without regard to case, "." and ".." first) and files carry faArchive, as on
// the ERP's machines; Free Pascal on Linux lists in the file system's order.
program FindFiles;
uses SysUtils, Classes;

procedure Write3(const Name: string);
var
  L: TStringList;
begin
  L := TStringList.Create;
  L.Add('abc');
  L.SaveToFile(Name);
  L.Free;
end;

procedure List(const Pattern: string; Attr: Integer);
var
  SR: TSearchRec;
  R: Integer;
begin
  Write(Pattern, ':');
  R := FindFirst(Pattern, Attr, SR);
  if R = 0 then
  begin
    repeat
      if (SR.Attr and faDirectory) <> 0 then
        Write(' [', SR.Name, ']')
      else
        Write(' ', SR.Name, '(', SR.Size, ')');
    until FindNext(SR) <> 0;
    FindClose(SR);
  end
  else
    Write(' erro ', R);
  WriteLn;
end;

var
  SR: TSearchRec;
begin
  ForceDirectories('import\sub');
  Write3('import/b.TXT');
  Write3('import/a.txt');
  Write3('import/c.csv');
  Write3('import/.oculto');
  Write3('import/sub/d.txt');
  List('import\*.txt', faAnyFile);
  List('import\*.*', faAnyFile - faHidden);
  List('import/*', 0);
  List('import\?.csv', faAnyFile);
  List('import\*.xml', faAnyFile);
  List('nada\*.*', faAnyFile);
  List('import\*', faAnyFile);
  if FindFirst('import\a.txt', faAnyFile, SR) = 0 then
  begin
    WriteLn(SR.Name, ' ', BoolToStr(SR.Attr = faArchive, True), ' ', SR.Size, ' ',
      BoolToStr(FormatDateTime('yyyy', FileDateToDateTime(SR.Time)) = FormatDateTime('yyyy', Now), True), ' ',
      BoolToStr(DateToStr(SR.TimeStamp) = DateToStr(Date), True));
    FindClose(SR);
  end;
end.
