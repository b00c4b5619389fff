program Ordinals;
uses SysUtils;
type
  TCor = (Vermelho, Verde, Azul);
  TDigito = 0..9;
  TMaiuscula = 'A'..'Z';
var
  C: TCor;
  B: Byte;
  SI: ShortInt;
  W: Word;
  SM: SmallInt;
  CA: Cardinal;
  LW: LongWord;
  LI: LongInt;
  I32: Int32;
  U32: UInt32;
  I64: Int64;
  NI: NativeInt;
  I: Integer;
  Ch: Char;
  D: TDigito;
  Contagem: array[TCor] of Integer;
  Flags: array[Boolean] of string;
  Letras: array['a'..'c'] of Integer;
begin
  WriteLn(Ord(Succ(Vermelho)), ' ', Ord(Pred(Azul)), ' ', Succ(5), ' ', Pred('b'), ' ', Succ('y'));
  WriteLn(High(Byte), ' ', Low(ShortInt), ' ', High(ShortInt), ' ', High(Word), ' ',
    Low(SmallInt), ' ', High(SmallInt));
  WriteLn(High(Integer), ' ', Low(Integer), ' ', High(Cardinal), ' ', High(LongWord), ' ',
    High(LongInt), ' ', High(Int64), ' ', Low(Int64));
  WriteLn(High(I), ' ', Low(I), ' ', High(B), ' ', Ord(High(C)), ' ', Ord(Low(TCor)), ' ',
    High(TDigito), ' ', Low(TMaiuscula), High(TMaiuscula));
  WriteLn(SizeOf(Byte), ' ', SizeOf(Word), ' ', SizeOf(Integer), ' ', SizeOf(Int64), ' ',
    SizeOf(Double), ' ', SizeOf(I), ' ', SizeOf(Char), ' ', SizeOf(Boolean), ' ', SizeOf(SmallInt));
  B := 255; B := B + 1; WriteLn(B);
  B := 0; B := B - 1; WriteLn(B);
  SI := 127; SI := SI + 1; WriteLn(SI);
  W := 65535; W := W + 2; WriteLn(W);
  SM := 32767; SM := SM + 1; WriteLn(SM);
  CA := 0; CA := CA - 1; WriteLn(CA);
  LW := 4294967295; LW := LW + 1; WriteLn(LW);
  LI := 2147483647; LI := LI + 1; WriteLn(LI);
  I32 := -2147483648; I32 := I32 - 1; WriteLn(I32);
  U32 := 4294967295; WriteLn(U32);
  I64 := 9223372036854775807; WriteLn(I64);
  NI := -5; WriteLn(NI);
  for C := Low(TCor) to High(TCor) do
    Contagem[C] := Ord(C) * 10;
  WriteLn(Contagem[Verde], ' ', Contagem[Azul], ' ', Length(Contagem), ' ', Ord(Low(Contagem)), ' ', Ord(High(Contagem)));
  Flags[False] := 'nao';
  Flags[True] := 'sim';
  WriteLn(Flags[1 > 2], ' ', Flags[2 > 1]);
  for Ch := 'a' to 'c' do
    Letras[Ch] := Ord(Ch);
  WriteLn(Letras['b']);
  D := 7;
  WriteLn(D + 1);
  I := 0;
  for C := Vermelho to Azul do
    I := I + Ord(C);
  WriteLn(I);
  C := Verde;
  C := Succ(C);
  WriteLn(Ord(C));
end.
