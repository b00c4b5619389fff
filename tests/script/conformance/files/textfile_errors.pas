program TextFileErrors;
{ I/O errors: EInOutError with ErrorCode under $I+, IOResult under $I-. }
uses SysUtils;
var
  F: TextFile;
  s: string;
  code, again: Integer;

procedure Show(const What: string; E: Exception);
begin
  if E is EInOutError then
    WriteLn(What, ': ', E.ClassName, ' ', EInOutError(E).ErrorCode, ' ', E.Message)
  else
    WriteLn(What, ': ', E.ClassName, ' ', E.Message);
end;

begin
  AssignFile(F, 'missing_file.txt');
  {$I-}
  Reset(F);
  {$I+}
  code := IOResult;
  again := IOResult;
  WriteLn('IOResult after a failed Reset: ', code, ', read again: ', again);

  { while an error waits for IOResult, the operations that follow do nothing }
  {$I-}
  Reset(F);
  AssignFile(F, 'errors_out.txt');
  Rewrite(F);
  {$I+}
  code := IOResult;
  WriteLn('waiting: ', code, ' exists: ', FileExists('errors_out.txt'));

  try
    Reset(F);
  except
    on E: Exception do Show('Reset', E);
  end;
  try
    Close(F);
  except
    on E: Exception do Show('Close', E);
  end;
  try
    WriteLn(F, 'x');
  except
    on E: Exception do Show('WriteLn closed', E);
  end;

  Rewrite(F);
  try
    ReadLn(F, s);
  except
    on E: Exception do Show('ReadLn output', E);
  end;
  try
    if Eof(F) then WriteLn('eof');
  except
    on E: Exception do Show('Eof output', E);
  end;
  Close(F);

  Reset(F);
  try
    WriteLn(F, 'x');
  except
    on E: Exception do Show('WriteLn input', E);
  end;
  {$I-}
  Write(F, 'y');
  {$I+}
  code := IOResult;
  WriteLn('IOResult after Write to an input file: ', code);
  Close(F);
  Erase(F);
  {$I-}
  Erase(F);
  {$I+}
  code := IOResult;
  WriteLn('IOResult after erasing twice: ', code);
end.
